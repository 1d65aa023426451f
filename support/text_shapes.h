// The texts of one shape each that bench/make_shape writes and the tests
// build trees from. text_shapes::write(SHAPE, WORDS, WORD_LIST, PROSE_TEXT,
// stream) writes a deterministic text of exactly WORDS whitespace-separated
// words, drawn by a std::mt19937_64 of seed 42 from WORD_LIST (one word per
// line) and, for the shape prose alone, from PROSE_TEXT. SHAPE is one of
//   sorted             the list in lower case, each word ceil(WORDS / list size) times, in byte order, cut at WORDS;
//   reverse-sorted     the same in the reverse order;
//   listed             the list in its own order, not folded (a dictionary's order, capitals
//                      among lower case), each word ceil(WORDS / list size) times in a row;
//   listed-swapped     the same with one in a hundred words swapped with the word after it;
//   listed-reversed    listed in the reverse order;
//   one-word           alpha, WORDS times;
//   two-words          alpha and beta in turn;
//   hundreds-in-turn   300 different list words, over and over in the same order;
//   thousands-in-turn  the same with 3000 words;
//   urls               https://example.com/a/b/c/d/ and a 7-digit number;
//   paths              /home/user/src/project/W1/W2/W3.EXT, the words Zipf-drawn;
//   long-words         8 to 30 list words run together;
//   ten-wide-words     10 words of 201 bytes that share their first 195, drawn at random;
//   numbers            integers of 1 to 12 digits, log-uniform, a tenth with a decimal part, an eighth negative;
//   mixed-case         Zipf-drawn words in lower case, Capitalised or UPPER CASE (1/2, 3/8, 1/8);
//   log-lines          lines of a service log: time, host, process, level, request, status, size, duration;
//   prose              the words of PROSE_TEXT in order, from the start again as often as needed;
//   zipf               Zipf-drawn list words;
//   shuffled           the words of sorted in a random order.
// Zipf-drawn: the word of rank r in a seeded shuffle of the list has weight
// 1/r, as in make_corpus. Words are one to a line, but ten to a line for
// prose, mixed-case and zipf, and log-lines ends a line after each entry (a
// last entry may be cut short to end at WORDS words).
#ifndef GLOSSARIN_SUPPORT_TEXT_SHAPES_H
#define GLOSSARIN_SUPPORT_TEXT_SHAPES_H

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace text_shapes {


struct Failure {
    std::string message;
};

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

inline void fold(std::string& word) {
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure{std::string("cannot open ") + path};
    std::ostringstream content;
    content << in.rdbuf();
    return std::move(content).str();
}

// Lines that are not empty and hold no white space, so that each is one word.
inline std::vector<std::string> load_words(const char* path) {
    std::vector<std::string> words;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && std::none_of(line.begin(), line.end(), is_space)) words.push_back(line);
    if (words.empty()) throw Failure{std::string("no words in ") + path};
    return words;
}

// Buffers the text and ends it after exactly the number of words asked for,
// with a newline.
class Writer {
public:
    Writer(std::uint64_t words, std::FILE* to) : target_(words), to_(to) {}
    ~Writer() { flush(); }

    bool done() const { return written_ == target_; }

    void put(std::string_view word, char after) {
        buffer_ += word;
        buffer_ += ++written_ == target_ ? '\n' : after;
        if (buffer_.size() > (1u << 20)) flush();
    }
    // per_line words to a line.
    void put_lined(std::string_view word, std::uint64_t per_line) {
        put(word, (written_ + 1) % per_line == 0 ? '\n' : ' ');
    }

    void flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), to_);
        buffer_.clear();
    }

private:
    std::uint64_t target_;
    std::FILE* to_;
    std::uint64_t written_ = 0;
    std::string buffer_;
};

struct Context {
    std::uint64_t words;
    const char* word_list;
    const char* prose_text;
    std::FILE* to;
    std::mt19937_64 rng{42};
    Writer out{words, to};
};

template <class Int>
inline Int uniform(std::mt19937_64& rng, Int low, Int high) {
    return std::uniform_int_distribution<Int>(low, high)(rng);
}

inline void append_number(std::string& s, std::uint64_t n, int width = 0) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    s.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, width - (end - digits))), '0');
    s.append(digits, end);
}

// Draws words with weight 1/rank over a seeded shuffle of the list.
class Zipf {
public:
    Zipf(std::vector<std::string> words, std::mt19937_64& rng) : words_(std::move(words)), cumulative_(words_.size()) {
        std::shuffle(words_.begin(), words_.end(), rng);
        double total = 0;
        for (std::size_t r = 0; r < words_.size(); ++r) cumulative_[r] = total += 1.0 / static_cast<double>(r + 1);
        pick_ = std::uniform_real_distribution<double>(0, total);
    }
    const std::string& operator()(std::mt19937_64& rng) {
        const auto rank = std::lower_bound(cumulative_.begin(), cumulative_.end(), pick_(rng)) - cumulative_.begin();
        return words_[std::min(static_cast<std::size_t>(rank), words_.size() - 1)];
    }

private:
    std::vector<std::string> words_;
    std::vector<double> cumulative_;
    std::uniform_real_distribution<double> pick_;
};

// A list's words each `copies` times in a row, as a function of position: enough copies for
// `total` words.
struct Copies {
    std::vector<std::string> list;
    std::uint64_t copies;

    Copies(std::vector<std::string> words, std::uint64_t total) : list(std::move(words)) {
        copies = std::max<std::uint64_t>(1, (total + list.size() - 1) / list.size());
    }
    std::uint64_t size() const { return copies * list.size(); }
    const std::string& operator[](std::uint64_t i) const { return list[i / copies]; }
};

// The sorted shapes' list: folded, in byte order.
inline std::vector<std::string> folded_in_order(std::vector<std::string> words) {
    for (auto& w : words) fold(w);
    std::sort(words.begin(), words.end());  // std::string compares bytes as unsigned char
    return words;
}

inline void sorted(Context& c) {
    const Copies s(folded_in_order(load_words(c.word_list)), c.words);
    for (std::uint64_t i = 0; !c.out.done(); ++i) c.out.put(s[i], '\n');
}

inline void reverse_sorted(Context& c) {
    const Copies s(folded_in_order(load_words(c.word_list)), c.words);
    for (std::uint64_t i = s.size(); !c.out.done(); --i) c.out.put(s[i - 1], '\n');
}

inline void shuffled(Context& c) {
    const Copies s(folded_in_order(load_words(c.word_list)), c.words);
    std::vector<std::uint64_t> order(c.words);
    for (std::uint64_t i = 0; i < c.words; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), c.rng);
    for (std::uint64_t i : order) c.out.put(s[i], '\n');
}

inline void listed(Context& c) {
    const Copies s(load_words(c.word_list), c.words);
    for (std::uint64_t i = 0; !c.out.done(); ++i) c.out.put(s[i], '\n');
}

inline void listed_swapped(Context& c) {
    const Copies s(load_words(c.word_list), c.words);
    std::vector<std::uint64_t> order(c.words);
    for (std::uint64_t i = 0; i < c.words; ++i) order[i] = i;
    for (std::uint64_t i = 0; i + 1 < c.words; ++i)
        if (uniform<int>(c.rng, 0, 99) == 0) std::swap(order[i], order[i + 1]);
    for (std::uint64_t i : order) c.out.put(s[i], '\n');
}

inline void listed_reversed(Context& c) {
    const Copies s(load_words(c.word_list), c.words);
    for (std::uint64_t i = s.size(); !c.out.done(); --i) c.out.put(s[i - 1], '\n');
}

inline void ten_wide_words(Context& c) {
    const std::string start(195, 'w');
    std::vector<std::string> ten;
    for (int k = 0; k < 10; ++k) {
        std::string w = start;
        for (int letter = 0; letter < 6; ++letter) w += static_cast<char>('a' + uniform<int>(c.rng, 0, 25));
        ten.push_back(w);
    }
    while (!c.out.done()) c.out.put(ten[uniform<std::size_t>(c.rng, 0, 9)], '\n');
}

inline void one_word(Context& c) {
    while (!c.out.done()) c.out.put("alpha", '\n');
}

inline void two_words(Context& c) {
    for (std::uint64_t i = 0; !c.out.done(); ++i) c.out.put(i % 2 == 0 ? "alpha" : "beta", '\n');
}

// count words of the list, different after folding, over and over.
inline void in_turn(Context& c, std::size_t count) {
    const std::vector<std::string> list = load_words(c.word_list);
    std::unordered_set<std::string> folded;
    std::vector<std::string> cycle;
    for (std::size_t tries = 0; cycle.size() < count; ++tries) {
        if (tries > 100 * count) throw Failure{"too few different words in the list"};
        const std::string& w = list[uniform<std::size_t>(c.rng, 0, list.size() - 1)];
        std::string f = w;
        fold(f);
        if (folded.insert(std::move(f)).second) cycle.push_back(w);
    }
    for (std::uint64_t i = 0; !c.out.done(); ++i) c.out.put(cycle[i % count], '\n');
}

inline void urls(Context& c) {
    std::string url;
    while (!c.out.done()) {
        url = "https://example.com/a/b/c/d/";
        append_number(url, uniform<std::uint32_t>(c.rng, 0, 9999999), 7);
        c.out.put(url, '\n');
    }
}

inline void paths(Context& c) {
    Zipf zipf(load_words(c.word_list), c.rng);
    static constexpr std::array<std::string_view, 5> extensions{"c", "h", "cpp", "txt", "md"};
    std::string path;
    while (!c.out.done()) {
        path = "/home/user/src/project/";
        path += zipf(c.rng);
        path += '/';
        path += zipf(c.rng);
        path += '/';
        path += zipf(c.rng);
        path += '.';
        path += extensions[uniform<std::size_t>(c.rng, 0, extensions.size() - 1)];
        c.out.put(path, '\n');
    }
}

inline void long_words(Context& c) {
    const std::vector<std::string> list = load_words(c.word_list);
    std::string word;
    while (!c.out.done()) {
        word.clear();
        for (int n = uniform(c.rng, 8, 30); n > 0; --n) word += list[uniform<std::size_t>(c.rng, 0, list.size() - 1)];
        c.out.put(word, '\n');
    }
}

inline void numbers(Context& c) {
    std::uniform_real_distribution<double> exponent(0, 12);
    std::string number;
    while (!c.out.done()) {
        number.clear();
        if (uniform(c.rng, 0, 7) == 0) number += '-';
        const auto magnitude = static_cast<std::uint64_t>(std::floor(std::pow(10.0, exponent(c.rng))));
        append_number(number, std::min<std::uint64_t>(magnitude, 999999999999));
        if (uniform(c.rng, 0, 9) == 0) {
            number += '.';
            append_number(number, uniform(c.rng, 0, 99), 2);
        }
        c.out.put(number, '\n');
    }
}

inline void mixed_case(Context& c) {
    std::vector<std::string> list = load_words(c.word_list);
    for (auto& w : list) fold(w);
    Zipf zipf(std::move(list), c.rng);
    std::string word;
    while (!c.out.done()) {
        word = zipf(c.rng);
        const int roll = uniform(c.rng, 0, 7);
        if (roll == 7) {
            std::transform(word.begin(), word.end(), word.begin(), upper);
        } else if (roll >= 4) {
            word[0] = upper(word[0]);
        }
        c.out.put_lined(word, 10);
    }
}

inline void log_lines(Context& c) {
    using namespace std::chrono;
    static constexpr std::array<std::string_view, 4> hosts{"web-01", "web-02", "web-03", "web-04"};
    static constexpr std::array<std::string_view, 3> services{"api", "auth", "worker"};
    static constexpr std::array<std::string_view, 4> endpoints{"/api/v1/items/", "/api/v1/users/", "/api/v1/orders/",
                                                               "/api/v1/carts/"};
    static constexpr std::array<std::string_view, 4> info_status{"200", "201", "204", "304"};
    static constexpr std::array<std::string_view, 4> warn_status{"400", "401", "404", "429"};
    static constexpr std::array<std::string_view, 4> error_status{"500", "502", "503", "504"};
    // One process id for each service on each host, as in a real log.
    std::array<std::array<std::uint32_t, services.size()>, hosts.size()> pids{};
    for (auto& host : pids)
        for (auto& pid : host) pid = uniform<std::uint32_t>(c.rng, 1000, 65535);

    sys_time<milliseconds> now = sys_days{year{2026} / December / 24} + hours{10} + minutes{15} + seconds{30};
    std::array<std::string, 9> fields;
    char stamp[40];
    while (!c.out.done()) {
        now += milliseconds{uniform(c.rng, 1, 9)};
        const auto day = floor<days>(now);
        const year_month_day date{day};
        const hh_mm_ss time{now - day};
        std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                      static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
        const auto host = uniform<std::size_t>(c.rng, 0, hosts.size() - 1);
        const auto service = uniform<std::size_t>(c.rng, 0, services.size() - 1);
        const int level = uniform(c.rng, 0, 99);
        const int method = uniform(c.rng, 0, 99);
        const auto& status = level < 90 ? info_status : level < 97 ? warn_status : error_status;

        fields[0] = stamp;
        fields[1] = hosts[host];
        fields[2] = services[service];
        fields[2] += '[';
        append_number(fields[2], pids[host][service]);
        fields[2] += "]:";
        fields[3] = level < 90 ? "INFO" : level < 97 ? "WARN" : "ERROR";
        fields[4] = method < 70 ? "GET" : method < 90 ? "POST" : method < 96 ? "PUT" : "DELETE";
        fields[5] = endpoints[uniform<std::size_t>(c.rng, 0, endpoints.size() - 1)];
        append_number(fields[5], uniform(c.rng, 1, 99999));
        fields[6] = "status=";
        // The first status of each level is the usual one.
        fields[6] += status[uniform(c.rng, 0, 9) < 7 ? 0 : uniform<std::size_t>(c.rng, 1, status.size() - 1)];
        fields[7] = "bytes=";
        append_number(fields[7], uniform(c.rng, 0, 99999));
        fields[8] = "took=";
        append_number(fields[8], uniform(c.rng, 1, 999));
        fields[8] += "ms";
        for (std::size_t i = 0; i < fields.size() && !c.out.done(); ++i)
            c.out.put(fields[i], i + 1 == fields.size() ? '\n' : ' ');
    }
}

inline void prose(Context& c) {
    const std::string text = read_file(c.prose_text);
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && is_space(text[at])) ++at;
        const std::size_t start = at;
        while (at < text.size() && !is_space(text[at])) ++at;
        if (at > start) words.emplace_back(text.data() + start, at - start);
    }
    if (words.empty() && c.words > 0) throw Failure{std::string("no words in ") + c.prose_text};
    for (std::uint64_t i = 0; !c.out.done(); ++i) c.out.put_lined(words[i % words.size()], 10);
}

inline void zipf(Context& c) {
    Zipf draw(load_words(c.word_list), c.rng);
    while (!c.out.done()) c.out.put_lined(draw(c.rng), 10);
}

struct Shape {
    std::string_view name;
    void (*write)(Context&);
};

inline const std::array<Shape, 19> shapes{{
    {"sorted", sorted},
    {"reverse-sorted", reverse_sorted},
    {"listed", listed},
    {"listed-swapped", listed_swapped},
    {"listed-reversed", listed_reversed},
    {"one-word", one_word},
    {"two-words", two_words},
    {"hundreds-in-turn", [](Context& c) { in_turn(c, 300); }},
    {"thousands-in-turn", [](Context& c) { in_turn(c, 3000); }},
    {"urls", urls},
    {"paths", paths},
    {"long-words", long_words},
    {"ten-wide-words", ten_wide_words},
    {"numbers", numbers},
    {"mixed-case", mixed_case},
    {"log-lines", log_lines},
    {"prose", prose},
    {"zipf", zipf},
    {"shuffled", shuffled},
}};

// Writes `words` words of the shape named `name` to `to`; false when there
// is no such shape. Raises failure when an input file cannot be read.
inline bool write(std::string_view name, std::uint64_t words, const char* word_list, const char* prose_text,
                  std::FILE* to) {
    const auto shape = std::find_if(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.name == name; });
    if (shape == shapes.end()) return false;
    Context context{words, word_list, prose_text, to};
    if (words > 0) shape->write(context);
    return true;
}

}  // namespace text_shapes

#endif
