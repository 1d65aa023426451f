// A stream buffer that keeps what is written to it and where the writer
// flushed, so that a test can check which lines end with a flush.
#ifndef GLOSSARIN_SUPPORT_FLUSH_RECORDER_H
#define GLOSSARIN_SUPPORT_FLUSH_RECORDER_H

#include <cstddef>
#include <set>
#include <streambuf>
#include <string>
#include <vector>

// Keeps everything written to it and the length of the text at each flush.
class flush_recorder : public std::streambuf {
public:
    std::string text;
    std::vector<std::size_t> flushes;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) text += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        flushes.push_back(text.size());
        return 0;
    }
};

// The length of `text` after each of its newlines, skipping those that end
// one of the lines in `unflushed`: where a writer that flushes every other
// line has flushed.
inline std::vector<std::size_t> ends_of_lines(const std::string& text, const std::set<std::string>& unflushed) {
    std::vector<std::size_t> ends;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        if (unflushed.count(text.substr(line_start, i - line_start)) == 0) ends.push_back(i + 1);
        line_start = i + 1;
    }
    return ends;
}

#endif
