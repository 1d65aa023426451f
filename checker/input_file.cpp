#include "input_file.h"

#include <algorithm>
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
    // Only where counting stops, read from the file opened: a stream that
    // cannot seek (a pipe, a terminal) has no size. errno must still describe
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

namespace {

// 1 if byte `c` ends a word as the extraction of a string reads it in the classic locale (space,
// \t, \n, \v, \f or \r), else 0: arithmetic, not branches, so that counting runs many bytes a step.
unsigned separator(unsigned char c) {
    return static_cast<unsigned>(c == ' ') | static_cast<unsigned>(static_cast<unsigned char>(c - '\t') < 5);
}

// How many words start in `bytes` (`size` >= 1), after a separator if `after_separator`.
std::size_t words_starting(const unsigned char* bytes, std::size_t size, bool after_separator) {
    std::size_t starts = after_separator && separator(bytes[0]) == 0;
    for (std::size_t i = 1; i < size; ++i) starts += separator(bytes[i - 1]) & (separator(bytes[i]) ^ 1u);
    return starts;
}

}  // namespace

std::size_t input_file_buffer::count_words() {
    // Before the first extraction only: the buffer holds nothing yet.
    if (file_ == nullptr || size_ == 0 || eback() != nullptr) return 0;
    const int error = errno;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.get());
    std::size_t words = 0;
    bool after_separator = true;
    for (std::uintmax_t left = size_; left > 0;) {
        const auto asked = static_cast<std::size_t>(std::min<std::uintmax_t>(left, buffer_size));
        const std::size_t got = std::fread(buffer_.get(), 1, asked, file_);
        if (got == 0) break;
        left -= got;
        words += words_starting(bytes, got, after_separator);
        after_separator = separator(bytes[got - 1]) != 0;
    }
    const bool failed = std::ferror(file_) != 0;
    std::clearerr(file_);
    if (std::fseek(file_, 0, SEEK_SET) != 0)
        throw std::ios_base::failure("rewind failed", std::error_code(errno, std::generic_category()));
    errno = error;
    return failed ? 0 : words;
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
