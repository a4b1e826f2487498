#include "warn/words.hpp"

#include "letters/letters.hpp"
#include "utf8/utf8.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace diaset {

namespace {

constexpr const char* WORD_LIST = DIASET_WORD_LIST;

// The run's word list, read once.
struct WordList {
  bool tried = false;
  std::string name;
  // The syllables, in a table of a power of two slots, each at its number's hash or after it;
  // zero marks an empty slot. Looked up for many words of a text, it is kept at most half full.
  std::vector<std::uint64_t> slots;
  std::size_t syllable_count = 0;
  // The files the run filters, which the list is never read from: read as the list first, a
  // pipe's text would be lost to the filter.
  std::span<char* const> inputs;
  KnownRuns known_runs{};
};

WordList list;

std::size_t slot_of(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 40) & (list.slots.size() - 1);
}

// A syllable as a number: five bits for each small letter or modifier, in order, and the tone
// in the lowest three; zero where it does not fit, which no syllable of the list is.
struct Packer {
  std::uint64_t bits = 0;
  unsigned count = 0, tone = 0;
  bool fits = true;

  void letter(char c) {
    const std::uint8_t code = SYLLABLE_CODES[static_cast<unsigned char>(c)];
    if (code == 0 || code >= 32 || count == SYLLABLE_MOST) {
      fits = false;
      return;
    }
    bits = bits << 5 | code;
    ++count;
  }
  void add(const Letter& l) {
    letter(static_cast<char>(l.base | 0x20));
    if (l.modifier == '-')
      letter(static_cast<char>(l.base | 0x20));
    else if (l.modifier != 0)
      letter(l.modifier);
    if (l.tone != 0) tone = static_cast<unsigned>(TONES.find(l.tone) + 1);
  }
  std::uint64_t key() const { return fits && count > 0 ? bits << 3 | tone : 0; }

  // Whether it is a syllable that a full stop or a question mark may end, as the tone on its
  // last vowel: the only ones looked up.
  bool ends_in_stop() const {
    constexpr std::uint64_t vowels = 1u << 1 | 1u << 5 | 1u << 9 | 1u << 15 | 1u << 21 | 1u << 25 |
                                     1u << 27 | 1u << 28 | 1u << 29; // a e i o u y ^ + (
    return (tone == 5 || tone == 3) && count > 0 && ((vowels >> (bits & 31)) & 1) != 0;
  }
};

// A line's letters as its syllable's number: each an ASCII letter or a letter of the table,
// with the combining marks after it that complete it, in any usual form (NFC, NFD, or a
// precomposed letter and a combining tone, as code page 1258 writes them); zero for a word that
// is not one Vietnamese syllable that a full stop or question mark may end.
std::uint64_t key_of_line(std::string_view line) {
  Packer p;
  Letter open{}; // the letter read last, which marks after it may complete
  for (std::size_t i = 0; i < line.size();) {
    const Character c =
        first_character(reinterpret_cast<const unsigned char*>(line.data()) + i, line.size() - i);
    if (c.length == 0) return 0;
    i += static_cast<std::size_t>(c.length);
    const char mark = c.length == 2 ? combining_mark(static_cast<unsigned char>(line[i - 2]),
                                                     static_cast<unsigned char>(line[i - 1]))
                                    : 0;
    if (mark != 0) {
      const bool tone = TONES.find(mark) != std::string_view::npos;
      if (open.base == 0 || (tone ? open.tone : open.modifier) != 0) return 0;
      (tone ? open.tone : open.modifier) = mark;
      if (letter_of(open.base, open.modifier, open.tone) < 0) return 0;
      continue;
    }
    if (open.base != 0) p.add(open);
    const int letter = letter_of_code(c.code);
    if (letter >= 0)
      open = LETTERS[static_cast<std::size_t>(letter)];
    else if (c.code < 0x80 && is_ascii_letter(static_cast<int>(c.code)))
      open = Letter{c.code, static_cast<char>(c.code), 0, 0};
    else
      return 0;
  }
  if (open.base != 0) p.add(open);
  return p.ends_in_stop() ? p.key() : 0;
}

// The syllables read so far, into the table: it grows before it is two thirds full, so that a
// list of the most bytes read takes at most 8 MiB.
void keep_syllable(std::uint64_t key) {
  if (3 * (list.syllable_count + 1) > 2 * list.slots.size()) {
    std::vector<std::uint64_t> kept(std::max<std::size_t>(64, 2 * list.slots.size()), 0);
    kept.swap(list.slots);
    list.syllable_count = 0;
    for (const std::uint64_t k : kept)
      if (k != 0) keep_syllable(k);
  }
  std::size_t at = slot_of(key);
  while (list.slots[at] != 0 && list.slots[at] != key) at = (at + 1) & (list.slots.size() - 1);
  list.syllable_count += list.slots[at] == 0 ? 1 : 0;
  list.slots[at] = key;
}

// The most a list is read of: Debian's is 40 kB, and a file far larger (or endless, as a device
// may be) is no word list.
constexpr std::size_t MOST_MIB = 4;
constexpr std::size_t MOST_BYTES = MOST_MIB << 20;

std::string too_large() { return "it is larger than " + std::to_string(MOST_MIB) + " MiB"; }

// Lines are read a piece at a time, each to its end (a line feed, a carriage return or both):
// a word, then flags after a slash. The first line, a count, is no word.
class LineSplitter {
public:
  void read(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
      take(text.substr(at, end - at));
      if (end < text.size()) end_line();
      at = end + 1;
    }
  }
  void end_line() {
    if (!too_long_)
      if (const std::uint64_t key = key_of_line(line_.substr(0, line_.find('/'))))
        keep_syllable(key);
    line_.clear();
    too_long_ = false;
  }

private:
  // A word longer than any syllable is passed over to its line's end.
  static constexpr std::size_t MOST_LINE = 256;
  void take(std::string_view part) {
    if (too_long_ || line_.size() + part.size() > MOST_LINE) {
      too_long_ = true;
      return;
    }
    line_ += part;
  }
  std::string line_;
  bool too_long_ = false;
};

// What a file that is no regular file is, for the message that refuses it.
struct FileKind {
  mode_t type;
  const char* name;
};

constexpr FileKind FILE_KINDS[] = {{S_IFDIR, "a directory"},
                                   {S_IFCHR, "a character device"},
                                   {S_IFBLK, "a block device"},
                                   {S_IFIFO, "a pipe"},
                                   {S_IFSOCK, "a socket"}};

// Why a file is not read as the list, or nothing where it may be: a regular file of at most
// MOST_BYTES, none of the run's input files.
std::string refusal(const struct stat& file) {
  if (!S_ISREG(file.st_mode)) {
    for (const FileKind& kind : FILE_KINDS)
      if ((file.st_mode & S_IFMT) == kind.type)
        return std::string("it is ") + kind.name + ", not a regular file";
    return "it is not a regular file";
  }
  if (static_cast<std::uintmax_t>(file.st_size) > MOST_BYTES) return too_large();
  for (const char* input : list.inputs) {
    struct stat in;
    const bool standard = std::strcmp(input, "-") == 0;
    if ((standard ? fstat(STDIN_FILENO, &in) : stat(input, &in)) == 0 && in.st_dev == file.st_dev &&
        in.st_ino == file.st_ino)
      return "it is one of the files to filter";
  }
  return {};
}

// Reads the list from an open file: the trouble, if any.
std::string read_list(int fd) {
  struct stat file;
  if (fstat(fd, &file) != 0) return std::strerror(errno);
  if (std::string why = refusal(file); !why.empty()) return why;
  LineSplitter lines;
  char piece[64 * 1024];
  for (std::size_t total = 0;;) {
    const ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::strerror(errno);
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    // A file that grew while it was read.
    if (total > MOST_BYTES) return too_large();
    lines.read(std::string_view(piece, static_cast<std::size_t>(got)));
  }
  lines.end_line();
  return {};
}

} // namespace

void word_list_inputs(std::span<char* const> names) { list.inputs = names; }

std::string load_word_list() {
  if (list.tried) return {};
  list.tried = true;
  const char* named = std::getenv("DIASET_WORDS");
  list.name = named != nullptr ? named : WORD_LIST;
  if (list.name.empty()) return {};
  // Anything but a regular file is refused before it is opened, which for a device may do more
  // than open it; a pipe is opened without waiting for a writer, and refused.
  struct stat file;
  std::string trouble;
  if (stat(list.name.c_str(), &file) != 0) {
    // The list is a suggestion: where it is not installed, the model alone is used, silently.
    if (named == nullptr && (errno == ENOENT || errno == ENOTDIR)) return {};
    trouble = std::strerror(errno);
  } else if (!S_ISREG(file.st_mode)) {
    trouble = refusal(file);
  } else {
    const int fd = open(list.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    trouble = fd < 0 ? std::strerror(errno) : read_list(fd);
    if (fd >= 0) close(fd);
  }
  if (trouble.empty()) return {};
  // Without the list, every syllable counts as used.
  list.slots.clear();
  list.syllable_count = 0;
  return "cannot read the word list " + list.name + ": " + trouble;
}

KnownRuns& word_list_known_runs() { return list.known_runs; }

bool have_word_list() { return list.syllable_count > 0; }

const char* word_list_name() { return list.name.c_str(); }

bool word_list_has(std::string_view viqr) {
  if (list.slots.empty() || viqr.empty() || viqr.size() > SYLLABLE_MOST + 1) return true;
  std::uint64_t bits = 0;
  unsigned tone = 0, count = 0;
  for (const char c : viqr) {
    const std::uint8_t code = SYLLABLE_CODES[static_cast<unsigned char>(c)];
    if (code == 0) return true;
    if (code >= 32) {
      tone = code;
    } else {
      bits = bits << 5 | code;
      ++count;
    }
  }
  return word_list_has(bits, count, tone);
}

bool word_list_has(std::uint64_t letters, unsigned count, unsigned tone) {
  if (list.slots.empty() || count > SYLLABLE_MOST) return true;
  const std::uint64_t key = letters << 3 | tone / 32;
  for (std::size_t at = slot_of(key);; at = (at + 1) & (list.slots.size() - 1)) {
    if (list.slots[at] == key) return true;
    if (list.slots[at] == 0) return false;
  }
}

} // namespace diaset
