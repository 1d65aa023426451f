// input_file: an input stream over a file opened by path, read through the C library, whose
// ferror() tells a failed read from the end of the file on every platform (std::ifstream's
// buffer reports some failed reads as the end). A failed open or read raises
// std::ios_base::failure carrying the system's error code.
#ifndef GLOSSARIN_CHECKER_INPUT_FILE_H
#define GLOSSARIN_CHECKER_INPUT_FILE_H

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <istream>
#include <streambuf>
#include <string>
#include <system_error>

class input_file_buffer : public std::streambuf {
public:
    input_file_buffer() = default;
    input_file_buffer(const input_file_buffer&) = delete;
    input_file_buffer& operator=(const input_file_buffer&) = delete;
    ~input_file_buffer() override;

    // Opens `path` for reading as text; false (with errno set) if it cannot.
    // Raises std::bad_alloc if there is no memory for the buffer.
    bool open(const std::string& path);

    // How many words a regular file holds, by one pass over its bytes before any is extracted,
    // after which it is read again from its start; 0 for a file that cannot seek (a pipe, a
    // terminal: nothing is consumed), a device without an end, or a failed read, which the
    // extraction then meets again. Raises if the file cannot go back to its start.
    std::size_t count_words();

protected:
    // Refills the buffer; the end of the file gives eof, a failed read
    // raises std::ios_base::failure.
    int_type underflow() override;

private:
    // As std::filebuf's: a larger buffer reads no faster and costs peak memory per file.
    static constexpr std::size_t buffer_size = 1 << 13;

    std::FILE* file_ = nullptr;
    // The file's size in bytes when it can seek to its end, else 0: where counting stops, so
    // that a file growing meanwhile cannot keep it going.
    std::uintmax_t size_ = 0;
    // On the heap, not in the stream: streams live on the stack, whose
    // growth fails with a crash, not an exception, when memory runs out.
    std::unique_ptr<char[]> buffer_;
};

class input_file : public std::istream {
public:
    input_file() : std::istream(&buffer_) {}

    // Opens `path` for reading as text; if it cannot, sets failbit, raising as the mask says.
    void open(const std::string& path) {
        if (buffer_.open(path)) return;
        const std::error_code error(errno, std::generic_category());
        try {
            setstate(std::ios::failbit);
        } catch (const std::ios_base::failure&) {
            throw std::ios_base::failure("cannot open", error);
        }
    }

    // As input_file_buffer::count_words().
    std::size_t count_words() { return buffer_.count_words(); }

private:
    input_file_buffer buffer_;
};

#endif
