// The warnings' runner: each file's warnings started, fed a block at a time, and given in line
// order when it ends.
#include "warn/file_warnings.hpp"

#include "warn/words.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace diaset::warnings {

FileWarnings file;

unsigned long long line_of(const unsigned char* at) {
  if (at < file.block) return file.lines_before + 1 - (byte_at(at) == '\n' ? 1 : 0);
  if (at > file.counted) {
    file.lines += count_lines(file.counted, at);
    file.counted = at;
  }
  return file.lines_before + file.lines + 1 -
         static_cast<unsigned long long>(std::count(at, file.counted, '\n'));
}

// Whether a place is in a line that passes as it stands, where nothing is warned of.
bool passed_over(const unsigned char* at) {
  const unsigned long long offset = offset_of(at);
  const auto line =
      std::lower_bound(file.passed.begin(), file.passed.end(), offset,
                       [](const auto& passed, unsigned long long o) { return passed.second < o; });
  return line != file.passed.end() && line->first <= offset;
}

void hold(unsigned long long line, unsigned long long offset, bool backslash,
          const std::string& text, bool not_utf8) {
  Held& h = file.held[file.held_count++];
  h.line = line;
  h.offset = offset;
  h.backslash = backslash;
  h.not_utf8 = not_utf8;
  h.text = text;
}

// What an event at a byte of the block at hand means. Past the limit a warning is only counted,
// and its text not made.
void take_event(Event event, const unsigned char* at) {
  if (passed_over(at)) return;
  switch (event) {
  case NoEvent:
  case EVENT_COUNT: return;
  case Utf8Letter:
    if (file.utf8_letters || !utf8_letter(at)) return;
    file.utf8_letters = true;
    file.utf8_line = line_of(at - 1);
    file.utf8_text = utf8_letter_text(at);
    return;
  case ViqrWord:
    if (file.viqr_word) return;
    file.viqr_word = true;
    file.viqr.line = line_of(at - 1);
    file.viqr.text =
        quoted(word_before(at)) + " reads as VIQR, not UTF-8; read VIQR input without -u";
    return;
  case NoWord:
    if (loan_piece(at)) return;
    break;
  default: break;
  }
  const bool backslash = event == NeedlessBackslash;
  if (file.block != nullptr) file.events.push_back(offset_of(at));
  if (file.found[backslash ? Needless : Other]++ < WARNING_LIMIT)
    hold(line_of(at - 1), offset_of(at), backslash, warning_text(event, at));
}

namespace {

// Forgets the events before the bytes kept of the blocks before.
void forget_events() {
  const auto kept = std::lower_bound(
      file.events.begin(), file.events.end(),
      file.offset - std::min<unsigned long long>(file.offset, sizeof file.history));
  file.events.erase(file.events.begin(), kept);
  const auto passed = std::find_if(file.passed.begin(), file.passed.end(), [](const auto& line) {
    return line.second + sizeof file.history >= file.offset;
  });
  file.passed.erase(file.passed.begin(), passed);
}

void write_warning(std::string& out, unsigned long long line, const std::string& text) {
  char head[64];
  std::snprintf(head, sizeof head, ":%llu: warning: ", line);
  out += "diaset: ";
  out += file.name;
  out += head;
  out += text;
  out += '\n';
}

} // namespace

} // namespace diaset::warnings

namespace diaset {

using namespace warnings;

std::string start_warnings(const char* name, bool utf8, bool checks_utf8) {
  file.name = name;
  file.started = true;
  file.automaton = utf8 ? &UTF8_AUTOMATON : &VIQR_AUTOMATON;
  file.state = file.automaton->line_start;
  file.utf8 = utf8;
  file.checks_utf8 = checks_utf8;
  file.lines_before = file.lines = 0;
  file.block = file.counted = nullptr;
  file.history_size = 0;
  file.held_count = 0;
  std::fill(std::begin(file.found), std::end(file.found), 0);
  file.offset = 0;
  file.events.clear();
  file.passed.clear();
  file.stop_at_end = file.in_comment = file.commented = false;
  file.asked = ~0ULL;
  file.not_utf8_line = 0;
  file.told_at = nullptr;
  file.utf8_letters = file.viqr_word = false;
  // The list is asked only of VIQR, where a stop may be taken as a tone.
  if (utf8) return {};
  if (const std::string trouble = load_word_list(); !trouble.empty())
    return "diaset: warning: " + trouble + "\n";
  return {};
}

void block_ends(const Input& input) {
  const unsigned char* const block = input.start;
  const auto size = static_cast<std::size_t>(input.end - input.start);
  if (!file.started) return;
  file.told_at = nullptr;
  if (size == 0) return;
  if (reading_done()) {
    if (file.checks_utf8) file.lines_before += count_lines(block, block + size);
    return;
  }
  file.block = file.counted = block;
  file.lines = 0;
  unsigned long long newlines = 0;
  forget_events();
  for (std::size_t done = 0; done < size; done += PART)
    newlines += read_part(block + done, std::min(PART, size - done));
  if (!file.utf8 && have_word_list()) {
    find_unattested(block, size);
    file.in_comment = ends_in_comment(block, size);
  }
  file.lines_before += newlines;
  file.offset += size;
  // The last bytes, for the next block's warnings to quote.
  const std::size_t keep = std::min(size, sizeof file.history);
  const std::size_t kept = std::min(file.history_size, sizeof file.history - keep);
  std::memmove(file.history, file.history + file.history_size - kept, kept);
  std::memcpy(file.history + kept, block + size - keep, keep);
  file.history_size = kept + keep;
  file.block = nullptr;
}

void warn_not_utf8(const Input& input, const unsigned char* bytes, std::size_t size) {
  if (!file.checks_utf8) return;
  // The bytes hold no newline, and end in the block at hand or at its start: its lines are
  // counted on from the last such bytes in it.
  if (file.told_at == nullptr) {
    file.told_at = input.start;
    file.told_lines = 0;
  }
  file.told_lines += count_lines(file.told_at, input.pos);
  file.told_at = input.pos;
  const unsigned long long line = file.lines_before + file.told_lines + 1;
  // One warning a line: a file in another encoding would have one for each letter.
  if (line == file.not_utf8_line) return;
  file.not_utf8_line = line;
  if (file.found[NotUtf8]++ >= WARNING_LIMIT) return;
  std::string text = size == 1 ? "byte" : "bytes";
  for (std::size_t i = 0; i < size; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
    text += hex;
  }
  text += size == 1 ? " is" : " are";
  hold(line, file.offset + static_cast<unsigned long long>(input.pos - input.start), false,
       text + " not UTF-8; such bytes on this line are written as \\[uFFFD]; convert a file in "
              "another encoding to UTF-8 first (iconv -t UTF-8)",
       true);
}

void warn_byte_order_mark() {
  if (file.started && file.found[Other]++ < WARNING_LIMIT)
    hold(1, 0, false,
         "a byte-order mark starts the file: it is dropped, as groff would set it as text");
}

void pass_over(const Input& input, const unsigned char* from, const unsigned char* to) {
  if (!file.started) return;
  const auto offset = [&input](const unsigned char* at) {
    return file.offset + static_cast<unsigned long long>(at - input.start);
  };
  // A piece that no newline ends goes on to the next byte, or the place after the file's end.
  file.passed.emplace_back(offset(from), offset(to) - (to[-1] == '\n' ? 1 : 0));
}

// The file's end ends a line for the warnings: the file's last word is read as if a newline
// followed it.
void file_ends() {
  if (reading_done() || file.history_size == 0) return;
  // A newline after the file, with a byte before it that is never read, for the bounds' sake.
  static const unsigned char after_end[3] = {0, 0, '\n'};
  const unsigned char& newline = after_end[2];
  file.block = file.counted = &newline;
  file.lines = 0;
  forget_events();
  const Automaton& a = *file.automaton;
  const std::uint32_t state = a.next[file.state + a.classes[newline]];
  // A backslash that ends the file protects nothing, but no newline either.
  if ((state & EVENT_ROWS) != 0 && byte_at(&newline - 1) != '\\')
    take_event(static_cast<Event>(a.events[a.own_row(state) / a.row_size]), &newline);
  if (file.stop_at_end && !file.utf8 && have_word_list() &&
      stop_after_vowel(byte_at(&newline - 2), byte_at(&newline - 1), newline))
    look_up_syllable(&newline - 1);
  file.block = nullptr;
}

std::string finish_warnings() {
  file_ends();
  file.started = file.checks_utf8 = false;
  std::string out;
  const bool utf8_read_as_viqr = !file.utf8 && file.utf8_letters;
  if (utf8_read_as_viqr) write_warning(out, file.utf8_line, file.utf8_text);
  if (file.utf8 && file.viqr_word && !file.utf8_letters)
    write_warning(out, file.viqr.line, file.viqr.text);
  // In the order of the file, as the kinds are found apart; those of bytes that are not UTF-8,
  // found as the filter reads, after the others of their line, found as each block ends.
  std::stable_sort(file.held, file.held + file.held_count, [](const Held& x, const Held& y) {
    if (x.line != y.line) return x.line < y.line;
    if (x.not_utf8 != y.not_utf8) return y.not_utf8;
    return x.offset < y.offset;
  });
  unsigned said = 0;
  for (unsigned i = 0; i < file.held_count && said < WARNING_LIMIT; ++i) {
    const Held& h = file.held[i];
    if (h.backslash && utf8_read_as_viqr) continue;
    write_warning(out, h.line, h.text);
    ++said;
  }
  const unsigned long long all = file.found[Other] + file.found[Unattested] + file.found[NotUtf8] +
                                 (utf8_read_as_viqr ? 0 : file.found[Needless]);
  if (all > said)
    out += std::string("diaset: ") + file.name + ": warning: " + std::to_string(all - said) +
           " more warnings left unsaid\n";
  return out;
}

} // namespace diaset
