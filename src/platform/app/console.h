#pragma once
// The QA console: one command per line, '#' comments; a failing line stops the script with its
// line number.
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>

namespace apex {

struct ConsoleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Console {
public:
    // `rest` is the line after the command word, trimmed. Throw ConsoleError to fail the line.
    using Handler = std::function<void(const std::string& rest, std::ostream& out)>;

    // Adds or replaces a command (later services plug in `screenshot`, `autopilot`, ...).
    static void Register(const std::string& name, Handler handler);
    static bool Has(const std::string& name);

    // Runs the script; `stepFrame` advances the game one frame. Returns the exit code:
    // 0 when the script ends or says quit, 2 when a line fails.
    static int Run(std::istream& script, const std::string& label, const std::function<void()>& stepFrame,
                   std::ostream& out, std::ostream& err);

    // From inside a command: advances the game `frames` frames (commands that wait for something).
    static void StepFrames(long frames);

    // One line, for tests and the developer overlay; throws ConsoleError.
    static void Execute(const std::string& line, const std::function<void()>& stepFrame, std::ostream& out);
};

}  // namespace apex
