#pragma once
// A file's bytes, read-only. Mapped where the system can, so its pages come from the file as
// they are touched and can be handed back; read whole into memory where it cannot.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace apex {

class MappedFile {
public:
    // Empty with `error` set ("not found", "cannot be read") when the file cannot be read.
    static MappedFile Open(const std::string& path, std::string& error);

    MappedFile() = default;
    MappedFile(MappedFile&&) noexcept;
    MappedFile& operator=(MappedFile&&) noexcept;
    ~MappedFile();

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // The bytes come from a mapping (false: they were read into memory).
    bool mapped() const { return mapped_; }
    // Hands back the pages read so far; the bytes stay readable and come from the file again.
    void Release() const;

private:
    void Unmap();
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::unique_ptr<uint8_t[]> copy_;
};

}  // namespace apex
