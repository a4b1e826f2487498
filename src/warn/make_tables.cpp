// Writes the warnings' automata as C++ source, for the filter to be built with:
//
//   diaset_tables FILE
#include "syllable/syllable.hpp"
#include "warn/automaton.hpp"

#include <cstdio>

namespace {

// Writes the automaton's byte classes, next-state table and event table as three arrays prefixed
// with its name. It refuses an empty table, or one over 65536 entries: its entries are written as
// 16-bit values that serve as indexes into the same table.
bool write_automaton(std::FILE* out, const char* name, const diaset::BuiltAutomaton& a) {
  if (a.next.empty() || a.next.size() > 65536) {
    std::fprintf(stderr, "diaset_tables: %s has too many states for its rows\n", name);
    return false;
  }
  std::fprintf(out, "const std::uint8_t %s_classes[] = {", name);
  for (const auto c : a.classes) std::fprintf(out, "%u,", c);
  std::fprintf(out, "};\nconst std::uint16_t %s_next[] = {", name);
  // A newline goes before entries 0, 16, 32 and so on, so the long table is written sixteen values
  // to a line.
  for (std::size_t i = 0; i < a.next.size(); ++i)
    std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n" : "", a.next[i]);
  std::fprintf(out, "};\nconst std::uint8_t %s_events[] = {", name);
  for (const auto e : a.events) std::fprintf(out, "%u,", e);
  std::fprintf(out, "};\n");
  return true;
}

// The transliterations' automaton, for the warnings to read a hyphened piece again with.
void write_loan(std::FILE* out) {
  const diaset::WordAutomaton loan = diaset::build_loan_automaton();
  std::fputs("const std::uint16_t loan_next[] = {", out);
  for (std::size_t i = 0; i < loan.next.size(); ++i)
    std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n" : "", loan.next[i]);
  std::fputs("};\nconst std::uint8_t loan_ends[] = {", out);
  for (const auto e : loan.ends) std::fprintf(out, "%u,", e);
  std::fputs("};\n", out);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: diaset_tables FILE\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const diaset::BuiltAutomaton viqr = diaset::build_automaton(false);
  const diaset::BuiltAutomaton utf8 = diaset::build_automaton(true);
  std::fputs("// Made by diaset_tables from the syllable model; not to be edited.\n"
             "#include \"warn/automaton.hpp\"\n\nnamespace diaset {\n\nnamespace {\n",
             out);
  // The && stops at the first failure, so a bad VIQR table leaves the UTF-8 one unwritten; the
  // file is still finished and closed, and the exit status carries the failure.
  bool ok = write_automaton(out, "viqr", viqr) && write_automaton(out, "utf8", utf8);
  write_loan(out);
  std::fputs("} // namespace\n\n", out);
  std::fputs("const LoanAutomaton LOAN_AUTOMATON{loan_next, loan_ends};\n", out);
  // Each Automaton definition refers to arrays from the anonymous namespace above, so it must come
  // after them in the output. The name's first letter picks the VIQR or UTF8 prefix.
  for (const auto& [name, a] : {std::pair{"viqr", &viqr}, {"utf8", &utf8}})
    std::fprintf(out, "const Automaton %s_AUTOMATON{%s_classes, %s_next, %s_events, %u, %u, %u};\n",
                 name[0] == 'v' ? "VIQR" : "UTF8", name, name, name, a->row_size, a->line_start,
                 a->event_rows);
  std::fputs("\n} // namespace diaset\n", out);
  // A failed close or a refused table exits with 1, as a failed open does; a wrong argument count
  // exits with 2.
  if (std::fclose(out) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
