/*
 * Opens a regular file for reading by mapping it, or by copying it to the heap when mapping fails.
 * Either way data_ points at the bytes, and mapped_ records which kind they are, which decides how
 * Unmap frees them. Moving hands that ownership over and leaves the other object empty.
 */
#include "platform/resources/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <utility>

namespace apex {

MappedFile MappedFile::Open(const std::string& path, std::string& error) {
    MappedFile f;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? "not found" : "cannot be read";
        return f;
    }
    struct stat st {};
    // Opening a directory read-only succeeds, so the kind of file has to be checked here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "cannot be read (not a regular file)";
        return f;
    }
    f.size_ = static_cast<size_t>(st.st_size);
    // mmap refuses a length of 0. An empty file returns null data with error untouched, so only
    // error tells it from a failure.
    if (f.size_ == 0) {
        ::close(fd);
        return f;
    }
    void* p = ::mmap(nullptr, f.size_, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);  // the mapping keeps the file
    if (p != MAP_FAILED) {
        f.data_ = static_cast<const uint8_t*>(p);
        f.mapped_ = true;
        return f;
    }
    // Some file systems cannot map: read it whole instead.
    std::ifstream in(path, std::ios::binary);
    f.copy_ = std::make_unique<uint8_t[]>(f.size_);
    if (!in.read(reinterpret_cast<char*>(f.copy_.get()), static_cast<std::streamsize>(f.size_))) {
        error = "cannot be read";
        return MappedFile();
    }
    f.data_ = f.copy_.get();
    return f;
}

MappedFile::MappedFile(MappedFile&& o) noexcept { *this = std::move(o); }

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
    if (this == &o) return *this;
    Unmap();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    mapped_ = std::exchange(o.mapped_, false);
    // Moving the pointer leaves the heap block where it is, so the data_ taken above stays valid.
    copy_ = std::move(o.copy_);
    return *this;
}

MappedFile::~MappedFile() { Unmap(); }

void MappedFile::Unmap() {
    if (mapped_ && data_) ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
    copy_.reset();
}

// Does nothing for a heap copy, which has no file behind it to read from again.
void MappedFile::Release() const {
    // A private read-only mapping never holds changes, so dropping its pages loses nothing.
    if (mapped_ && data_) ::madvise(const_cast<uint8_t*>(data_), size_, MADV_DONTNEED);
}

}  // namespace apex
