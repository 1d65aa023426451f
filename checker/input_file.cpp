#include "input_file.h"

#include <cerrno>
#include <ios>

input_file_buffer::~input_file_buffer() {
    if (file_ != nullptr) std::fclose(file_);
}

bool input_file_buffer::open(const std::string& path) {
    buffer_.reset(new char[buffer_size]);
    file_ = std::fopen(path.c_str(), "r");
    return file_ != nullptr;
}

input_file_buffer::int_type input_file_buffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t got = std::fread(buffer_.get(), 1, buffer_size, file_);
    if (std::ferror(file_)) {
        // Whatever came before the failure is moot: the run ends with it.
        const int error = errno;
        std::ios_base::failure failure("read failed");
        errno = error;
        throw failure;
    }
    if (got == 0) return traits_type::eof();
    setg(buffer_.get(), buffer_.get(), buffer_.get() + got);
    return traits_type::to_int_type(*gptr());
}
