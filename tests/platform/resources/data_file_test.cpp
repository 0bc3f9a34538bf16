// The data file reader: rows and settings, every fault naming the file, the row or path, the field.
#include "platform/resources/data_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"

namespace apex {
namespace {

// Fixture for the reader tests. Each test writes its own JSON under the asset root and reads it
// back, so a test's data and the expected messages sit side by side. Messages begin with the full
// path, which is why the tests build their expected text from root_.
class DataFiles : public test::EngineTest {
protected:
    void SetUp() override {
        // Hiding the base SetUp means it has to be called here; GoogleTest runs only the most
        // derived override.
        EngineTest::SetUp();
        std::filesystem::create_directories(root_ / "data");
    }
    // Turns a fault into text that can be compared: the message of a DataError, or "<accepted>"
    // when the read went through. The marker makes a missing fault show up as a plain mismatch.
    // Exceptions of other types are not caught and fail the test.
    std::string Error(const std::function<void()>& read) {
        try {
            read();
        } catch (const DataError& e) {
            return e.what();
        }
        return "<accepted>";
    }
};

// The second row varies the shapes on purpose: 3 without a decimal point is read as a float, and
// an empty array gives an empty vector.
TEST_F(DataFiles, SheetRowsReadTypedFieldsInOrder) {
    WriteAsset("data/S.json", R"({"Rows": [{"id": 1, "name": "a", "speed": 2.5, "on": true, "xs": [1, 2]},
                                            {"id": 2, "name": "b", "speed": 3, "on": false, "xs": []}]})");
    SheetReader r("S", "Rows");
    EXPECT_EQ(r.Count(), 2u);
    // Filled inside the callback and compared after it. Without this check a ForEachRow that
    // called nothing would pass, since the other expectations sit in the callback.
    std::vector<int32_t> ids;
    r.ForEachRow([&](size_t) {
        int32_t id = 0;
        std::string name;
        float speed = 0;
        bool on = false;
        std::vector<int32_t> xs;
        r.Int("id", id);
        r.String("name", name);
        r.Float("speed", speed);
        r.Bool("on", on);
        r.Ints("xs", xs);
        ids.push_back(id);
        // The names come back sorted, not in file order: the rows list speed before on, the result
        // has on before speed.
        EXPECT_EQ(r.FieldNames(), (std::vector<std::string>{"id", "name", "on", "speed", "xs"}));
        EXPECT_EQ(xs.size(), id == 1 ? 2u : 0u);
    });
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
}

// Rows are counted from 0: with {"id": 1} followed by {} the first row reads and the message names
// row 1. Faults of the sheet as a whole name (root) instead of a row. 4294967296 is 2^32, so it
// must be refused rather than wrapped to 0.
TEST_F(DataFiles, SheetFaultsNameFileRowAndField) {
    const std::string file = root_.string() + "/data/S.json";
    struct Case {
        const char* text;
        std::string message;
    } cases[] = {
        {R"({"Rows": [{"id": "x"}]})", file + ": row 0: id: expected an integer, got a text"},
        {R"({"Rows": [{"id": 1}, {}]})", file + ": row 1: id: missing"},
        {R"({"Rows": [{"id": 4294967296}]})", file + ": row 0: id: the integer 4294967296 does not fit 32 bits"},
        {R"({"Rows": [7]})", file + ": row 0: expected an object, got an integer"},
        {R"({"Rows": []})", file + ": (root): Rows: the sheet has no rows"},
        {R"({"Other": []})", file + ": (root): Rows: expected {\"Rows\": [ rows ]}"},
    };
    for (const auto& c : cases) {
        WriteAsset("data/S.json", c.text);
        // Opening the sheet and reading its rows both happen inside Error, so a case passes
        // whichever of the two steps reports the fault.
        EXPECT_EQ(Error([] {
                      SheetReader r("S", "Rows");
                      r.ForEachRow([&](size_t) {
                          int32_t id;
                          r.Int("id", id);
                      });
                  }),
                  c.message)
            << c.text;
    }
    WriteAsset("data/S.json", "{\n\"Rows\": [,]}");
    EXPECT_EQ(Error([] { SheetReader("S", "Rows"); }).rfind(file + ": line 2: not valid JSON", 0), 0u);
    WriteAsset("data/S.json", R"({"Rows": []})");
    // The same empty sheet that is a fault in the table above is accepted once the caller asks for
    // it.
    EXPECT_NO_THROW(SheetReader("S", "Rows", /*allowEmpty=*/true));
}

// A dot in the path steps into a nested object. When the last part is absent the message gives the
// full path, but when a step on the way is not an object it gives the path up to that step:
// "flat.x" reports "flat".
TEST_F(DataFiles, SettingsReadTextsByPathAndNameTheField) {
    WriteAsset("data/s.json", R"({"key": "k", "ids": {"app": "a", "n": 5}, "flat": 1})");
    SettingsReader r("data/s.json", "test settings");
    EXPECT_EQ(r.String("key"), "k");
    EXPECT_EQ(r.String("ids.app"), "a");
    const std::string file = root_.string() + "/data/s.json";
    struct Case {
        const char* path;
        std::string message;
    } cases[] = {
        {"nope", file + ": field \"nope\": missing"},
        {"ids.n", file + ": field \"ids.n\": expected a string"},
        {"ids.none", file + ": field \"ids.none\": missing"},
        {"flat.x", file + ": field \"flat\": expected an object"},
        {"gone.x", file + ": field \"gone\": expected an object"},
    };
    for (const auto& c : cases) EXPECT_EQ(Error([&] { r.String(c.path); }), c.message) << c.path;
    WriteAsset("data/c.json", R"({"id": "945", "debug": false, "count": 3, "big": 4294967296, "ratio": 0.5})");
    SettingsReader c("data/c.json", "config");
    // Scalar returns a variant whose alternative follows the JSON type, so the quoted "945" stays
    // text. std::get throws if another alternative is held, which makes these lines check the type
    // as well as the value.
    EXPECT_EQ(std::get<std::string>(c.Scalar("id")), "945");
    EXPECT_FALSE(std::get<bool>(c.Scalar("debug")));
    EXPECT_EQ(std::get<int>(c.Scalar("count")), 3);
    const std::string config = root_.string() + "/data/c.json";
    EXPECT_EQ(Error([&] { c.Scalar("big"); }), config + ": field \"big\": the integer 4294967296 does not fit 32 bits");
    EXPECT_EQ(Error([&] { c.Scalar("ratio"); }),
              config + ": field \"ratio\": expected a string, true/false or an integer");
    // The second constructor argument describes the file's purpose and appears in the message when
    // the file is absent.
    EXPECT_EQ(Error([] { SettingsReader("data/none.json", "test settings"); }),
              root_.string() + "/data/none.json: missing (test settings)");
    // Replaces the file that r was built from, so a new reader is opened to see the array.
    WriteAsset("data/s.json", "[1]");
    EXPECT_EQ(Error([] { SettingsReader("data/s.json", "x"); }), file + ": expected an object at the top");
}

// Overlay files give only what they change: absent fields read as empty, wrong ones still fail.
TEST_F(DataFiles, OptionalSettingsReadWhatIsThereAndNameTheFieldOfWhatIsWrong) {
    // Reads from a string, so no asset is written; the second argument takes the place of the file
    // path in messages.
    const SettingsReader r = SettingsReader::FromText(
        R"({"a": {"rate": 0.5, "on": true, "name": "n", "span": [1, 2], "list": ["x", "y"], "map": {"k": "v"}},
            "bad": {"rate": 3, "kind": "fast", "span": [1, "2"], "short": [1], "list": [1], "map": {"k": 1}},
            "flat": 1})",
        "over.json");
    EXPECT_EQ(r.OptionalFloat("a.rate", 0, 1), 0.5f);
    EXPECT_EQ(r.OptionalBool("a.on"), true);
    EXPECT_EQ(r.OptionalString("a.name"), "n");
    // The 2 is the required number of elements; "bad.short" below shows that an array of one is
    // refused.
    EXPECT_EQ(r.OptionalFloats("a.span", 2), (std::vector<float>{1, 2}));
    EXPECT_EQ(r.OptionalStrings("a.list"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(r.OptionalStringMap("a.map"), (std::map<std::string, std::string>{{"k", "v"}}));
    EXPECT_EQ(r.Keys(), (std::vector<std::string>{"a", "bad", "flat"}));
    EXPECT_EQ(r.Keys("a").size(), 6u);
    // An absent field gives an empty result, which the caller can tell from a real value such as
    // 0.
    EXPECT_FALSE(r.OptionalFloat("a.none", 0, 1));
    EXPECT_FALSE(r.OptionalString("gone.name")) << "a missing section is no fault";
    EXPECT_TRUE(r.Keys("gone").empty());
    // Each row holds a call instead of a path, because the rows go through different readers.
    // Element faults add the index or key, as in "bad.span[1]" and "bad.map.k". A section that
    // exists but is no object is a fault ("flat.on"), whereas an absent one reads as empty
    // ("gone.name").
    struct Case {
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {[&] { r.OptionalFloat("bad.rate", 0, 1); }, "over.json: field \"bad.rate\": must be between 0 and 1, got 3"},
        {[&] { r.OptionalFloat("bad.kind", 0, 1); }, "over.json: field \"bad.kind\": expected a number"},
        {[&] { r.OptionalBool("bad.kind"); }, "over.json: field \"bad.kind\": expected true or false"},
        {[&] { r.OptionalString("bad.rate"); }, "over.json: field \"bad.rate\": expected a string"},
        {[&] { r.OptionalFloats("bad.span", 2); }, "over.json: field \"bad.span[1]\": expected a number, got \"2\""},
        {[&] { r.OptionalFloats("bad.short", 2); }, "over.json: field \"bad.short\": expected an array of 2 numbers"},
        {[&] { r.OptionalStrings("bad.list"); }, "over.json: field \"bad.list[0]\": expected a string"},
        {[&] { r.OptionalStringMap("bad.map"); }, "over.json: field \"bad.map.k\": expected a string"},
        {[&] { r.OptionalStringMap("bad.rate"); }, "over.json: field \"bad.rate\": expected an object of strings"},
        {[&] { r.OptionalBool("flat.on"); }, "over.json: field \"flat\": expected an object"},
        {[&] { r.Keys("flat"); }, "over.json: field \"flat\": expected an object"},
    };
    for (const auto& c : cases) EXPECT_EQ(Error(c.read), c.message);
    EXPECT_EQ(Error([] { SettingsReader::FromText("[1]", "top.json"); }), "top.json: expected an object at the top");
    // Only the name is looked for, since the rest is the parser's wording. The check also fails if
    // the text is accepted, because "<accepted>" does not contain the name.
    EXPECT_NE(Error([] { SettingsReader::FromText("{", "cut.json"); }).find("cut.json"), std::string::npos);
}

}  // namespace
}  // namespace apex
