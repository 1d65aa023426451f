#include "input_file.h"

#include <cerrno>
#include <ios>
#include <system_error>

input_file_buffer::~input_file_buffer() {
    if (file_ != nullptr) std::fclose(file_);
}

bool input_file_buffer::open(const std::string& path) {
    buffer_.reset(new char[buffer_size]);
    file_ = std::fopen(path.c_str(), "r");
    if (file_ == nullptr) return false;
    // Only a hint for the reader, read from the file opened: a stream that
    // cannot seek (a pipe, a terminal) has none. errno must still describe
    // what comes next.
    const int error = errno;
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        const long bytes = std::ftell(file_);
        // Back at the start, or the text would read as empty.
        if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
        if (bytes > 0) size_ = static_cast<std::uintmax_t>(bytes);
    }
    errno = error;
    return true;
}

input_file_buffer::int_type input_file_buffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t got = std::fread(buffer_.get(), 1, buffer_size, file_);
    if (std::ferror(file_)) {
        // The error travels in the exception: errno may change on its way
        // to the handler.
        throw std::ios_base::failure("read failed", std::error_code(errno, std::generic_category()));
    }
    if (got == 0) return traits_type::eof();
    setg(buffer_.get(), buffer_.get(), buffer_.get() + got);
    return traits_type::to_int_type(*gptr());
}
