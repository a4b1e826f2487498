// Builds the warnings' automaton: a reading of the input, with the syllable model's automaton
// for its words, walked over every byte from the start of a file to find every state it can be
// in, then minimized, and its bytes grouped into classes that no state tells apart.
#include "warn/automaton.hpp"

#include "troff/escapes.hpp"

#include "automaton/partition.hpp"
#include "letters/letters.hpp"
#include "syllable/syllable.hpp"
#include "utf8/utf8.hpp"

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>

namespace diaset {

namespace {

// Where the reading is.
enum Mode : std::uint8_t {
  LineStart,
  Control,      // after a line's control character, before the request's name
  Name,         // in the name
  NameD,        // in the name, after a d that may be crossed by the next
  NameDone,     // in the name, after a warning for it
  Mid,          // between words
  InWord,       // in a word
  Backslash,    // after the input's backslash
  Troff,        // after a backslash troff reads: its escape's name is next
  TroffName,    // after an escape that takes a name: \f, \*, \n and their like
  TroffPair,    // a name of two bytes follows: \(em
  TroffOne,     // the second of them
  TroffBracket, // a name up to "]": \[u1EC7]
  TroffAfter,   // after a name's last byte, which the filter may make a letter with the next
  Comment,      // a troff comment, to the line's end
  Lead2,        // UTF-8: after the lead of a letter of two bytes
  Lead3,        // after the lead of one of three
  Lead3b,       // after its second byte
  Combining,    // after the lead of a combining mark
};

// The byte before, between words: whether a vowel after it follows a number, and whether a
// backslash after it follows a vowel.
enum Before : std::uint8_t { Plain, Digit, Vowel };

// In a word: what its last letter may still take.
enum Pending : std::uint8_t {
  Consonant,
  VowelA,
  VowelE,
  VowelO,
  VowelU,
  VowelI,
  Modified,
  Toned,
  Untaken,  // a mark the vowel before it could not take
  Trailing, // a tone after the final consonant of a syllable that has none
  OneD,
  CrossedD
};

// The case of the word's letters so far: none yet, small, one capital, capitals.
enum Case : std::uint8_t { NoCase, Small, Capital, Capitals };

enum Flag : std::uint16_t {
  Marked = 1,       // the word has a letter made from marks, or a crossed d
  PieceFailed = 2,  // a piece of it before a change of case made no syllables
  Warned = 8,       // the word has had its warning
  RunToned = 16,    // the run of vowels at hand took a tone
  SecondTaken = 32, // it took a second, which doubles as punctuation, just now
  AfterDigit = 128, // the vowel at hand follows a digit
  Strong = 256,     // a modifier, a grave, a tilde or a crossed d: marks no English sentence has
};

struct Reading {
  Mode mode = LineStart;
  Before before = Plain;
  Pending pending = Consonant;
  Case letter_case = NoCase;
  std::uint16_t word = 0; // the word's syllable state
  std::uint16_t flags = 0;
  bool told = false; // read as UTF-8: a word VIQR makes letters of was found

  auto key() const { return std::tuple(mode, before, pending, letter_case, word, flags, told); }
};

struct Step {
  Reading next;
  Event event = NoEvent;
};

bool is_capital(int b) { return b >= 'A' && b <= 'Z'; }
bool is_d(int b) { return b == 'd' || b == 'D'; }
bool in(std::string_view set, int b) {
  return b > 0 && b < 0x80 && set.find(static_cast<char>(b)) != std::string_view::npos;
}
bool is_continuation(int b) { return b >= 0x80 && b <= 0xBF; }

// The tones that double as punctuation, and so are typed for it by mistake.
constexpr std::string_view PUNCTUATION_TONES = ".?'";
// The tones that end a sentence, as punctuation, when their vowel has taken a tone already.
constexpr std::string_view SENTENCE_ENDS = ".?";
// What may follow a consonant that stands alone for a syllable, or is named as a letter:
// "DD.SO^'", "chu+~ dd:".
constexpr std::string_view ABBREVIATION_ENDS = "._:,";
// The tones that a syllable with no tone may have typed after its final consonant by mistake;
// a full stop and a question mark there are punctuation.
constexpr std::string_view FINAL_TONES = "'`~";

class Builder {
public:
  Builder(bool utf8) : utf8_(utf8), words_(build_word_automaton()) {}

  Step step(const Reading& r, int b) const {
    Step s = step_mode(r, b);
    s.next.told = r.told || s.event == ViqrWord;
    return s;
  }

private:
  bool utf8_;
  WordAutomaton words_;

  std::uint16_t follow(std::uint16_t state, int b) const {
    const auto symbol = static_cast<std::size_t>(WORD_SYMBOL[static_cast<unsigned char>(b)]);
    return words_.next[state * WORD_SYMBOLS + symbol];
  }

  // Whether a word may end in a state, before a given byte.
  bool accepts(std::uint16_t state, int b) const {
    const std::uint8_t ends = words_.ends[state];
    return (ends & Syllables) != 0 || (in(ABBREVIATION_ENDS, b) && (ends & Abbreviated) != 0);
  }

  static Reading at(Mode mode, Before before = Plain) {
    Reading r;
    r.mode = mode;
    r.before = before;
    return r;
  }

  Step step_mode(const Reading& r, int b) const {
    switch (r.mode) {
    case LineStart: return b == '.' || b == '\'' ? Step{at(Control)} : fresh(r, Plain, b);
    case Control:
      if (b == ' ' || b == '\t') return {at(Control)};
      return name(r, Plain, b);
    case Name: return name(r, Plain, b);
    case NameD:
      if (is_d(b) && !utf8_) return {at(NameDone), InRequestName};
      return name(r, Plain, b);
    case NameDone: return is_d(b) ? Step{at(NameDone)} : name(r, Plain, b);
    case Mid: return fresh(r, r.before, b);
    case InWord: return in_word(r, b);
    case Backslash: return after_backslash(r, b);
    case Troff: return troff(r, b);
    case TroffName:
      if (b == '(') return {at(TroffPair)};
      if (b == '[') return {at(TroffBracket)};
      if (b == '\\' || b == '\n' || b >= 0x80) return fresh(r, Plain, b);
      return name_ends(b);
    case TroffPair:
    case TroffOne:
    case TroffBracket: return escape_name(r, b);
    case TroffAfter: return after_name(r, b);
    case Comment: return {at(b == '\n' ? LineStart : Comment)};
    case Lead2:
    case Lead3b:
    case Combining:
      if (is_continuation(b)) return {at(Mid), Utf8Letter};
      return fresh(r, Plain, b);
    case Lead3:
      if (LETTER_LEADS.three_second.holds(b)) return {at(Lead3b)};
      return fresh(r, Plain, b);
    }
    return {};
  }

  // A byte with nothing before it that it belongs to.
  Step fresh(const Reading& r, Before before, int b) const {
    if (b == '\n') return {at(LineStart)};
    if (is_ascii_letter(b)) {
      // Read as UTF-8, once a word was found no word matters.
      if (utf8_ && r.told) return {at(Mid)};
      Reading w = at(InWord);
      w.word = 1;
      add_letter(w, b);
      if (before == Digit && w.pending != Consonant && w.pending != OneD && !utf8_)
        w.flags |= AfterDigit;
      return {w};
    }
    if (b == '\\')
      return {utf8_ ? at(Troff)
                    : at(Backslash, before == Vowel || base_of(r.pending) != 0 ? Vowel : Plain)};
    if (b >= '0' && b <= '9') return {at(Mid, Digit)};
    if (in(MARKS, b)) return {at(Mid)};
    if (LETTER_LEADS.two.holds(b)) return {at(Lead2)};
    if (LETTER_LEADS.three.holds(b)) return {at(Lead3)};
    if (LETTER_LEADS.mark.holds(b)) return {at(Combining)};
    return {at(Mid)};
  }

  // A byte of the name a troff escape takes, or the byte that ends it: the filter makes letters
  // there as anywhere, and so breaks the name.
  Step escape_name(const Reading& r, int b) const {
    if (b == '\n') return {at(LineStart)};
    if (r.mode == TroffBracket && b == ']') return {at(Mid)};
    const bool made =
        r.mode != TroffPair && (r.flags & Warned) == 0 && takes(r.pending, b) && !utf8_;
    if (r.mode == TroffOne) return made ? Step{at(Mid), InEscapeName} : name_ends(b);
    Reading n = at(r.mode == TroffPair ? TroffOne : TroffBracket);
    n.pending = pending_of(b);
    n.flags = r.flags & Warned;
    if (made) n.flags |= Warned;
    return {n, made ? InEscapeName : NoEvent};
  }

  // The last byte of an escape's name: the filter may make a letter of it and the next byte.
  Step name_ends(int b) const {
    const Pending p = pending_of(b);
    if (utf8_ || (base_of(p) == 0 && p != OneD)) return {at(Mid)};
    Reading n = at(TroffAfter);
    n.pending = p;
    return {n};
  }

  // The byte after an escape's name: a mark its last byte takes, or a d after a d, breaks the
  // name; anything else is read as it stands.
  Step after_name(const Reading& r, int b) const {
    if (takes(r.pending, b)) return {at(Mid), InEscapeName};
    return fresh(at(Mid), base_of(r.pending) != 0 ? Vowel : Plain, b);
  }

  // Whether the filter makes one letter of a byte and the one before it: a vowel and a mark it
  // takes, or a crossed d.
  static bool takes(Pending before, int b) {
    const char base = base_of(before);
    if (base != 0) return in(TONES, b) || (in(MODIFIERS, b) && letter_of(base, b, 0) >= 0);
    return before == OneD && is_d(b);
  }

  // A byte of a request's name, or the byte that ends it.
  Step name(const Reading& r, Before before, int b) const {
    if (b == ' ' || b == '\t' || b == '\n' || b >= 0x80 || (b == '\\' && !utf8_))
      return fresh(r, before, b);
    if (b == '\\') return {at(Troff)};
    return {at(is_d(b) && !utf8_ ? NameD : Name)};
  }

  static Pending pending_of(int b) {
    switch (b | 0x20) {
    case 'a': return VowelA;
    case 'e': return VowelE;
    case 'o': return VowelO;
    case 'u': return VowelU;
    case 'i':
    case 'y': return VowelI;
    case 'd': return OneD;
    default: return Consonant;
    }
  }

  bool tracks_runs() const { return !utf8_; }

  // A letter of the word, on its own: not a mark, nor the second d of a crossed d.
  void add_letter(Reading& w, int b) const {
    const bool capital = is_capital(b);
    w.letter_case = !capital                                                ? Small
                    : w.letter_case == Capital || w.letter_case == Capitals ? Capitals
                                                                            : Capital;
    w.word = follow(w.word, b);
    w.pending = pending_of(b);
    if (w.pending == Consonant || w.pending == OneD) w.flags &= ~RunToned;
    w.flags &= ~(SecondTaken | AfterDigit);
  }

  // Where the case changes, from small to a capital or from capitals to small, as in
  // "%sDDa^y" and "TIE^`N_TO^'ab", the word may be pieces: it is warned of, once, at its end,
  // if a piece with marks made no syllables.
  static bool case_changes(const Reading& w, int b) {
    return is_capital(b) ? w.letter_case == Small : w.letter_case == Capitals;
  }

  static char base_of(Pending p) {
    constexpr std::string_view bases = " aeoui";
    return p >= VowelA && p <= VowelI ? bases[p] : 0;
  }

  Step in_word(const Reading& r, int b) const {
    Reading w = r;
    const char base = base_of(r.pending);
    const bool modifier = in(MODIFIERS, b) && base != 0 && letter_of(base, b, 0) >= 0;
    const bool tone = in(TONES, b) && (base != 0 || r.pending == Modified);
    if (modifier || tone) {
      Event event = NoEvent;
      if ((w.flags & (AfterDigit | Warned)) == AfterDigit) {
        event = AfterNumber;
        w.flags |= Warned;
      }
      w.flags |= Marked;
      if (modifier || b == '`' || b == '~') w.flags |= Strong;
      w.pending = modifier ? Modified : Toned;
      if (tone) {
        w.word = follow(w.word, b);
        if (tracks_runs()) {
          if ((w.flags & RunToned) != 0 && in(PUNCTUATION_TONES, b)) w.flags |= SecondTaken;
          w.flags |= RunToned;
        }
      }
      return {w, event};
    }
    if (r.pending == Consonant && in(FINAL_TONES, b) && tracks_runs() &&
        (r.flags & (Marked | Warned | PieceFailed)) == Marked &&
        (words_.ends[follow(r.word, b)] & ToneAfterFinal) != 0) {
      w.pending = Trailing;
      return {w};
    }
    // After the tone, the word ends as if the tone were not its own, as the filter reads it.
    if (r.pending == Trailing) {
      Step s = fresh(at(Mid), Plain, b);
      if (!is_ascii_letter(b) && !in(MARKS, b)) s.event = FinalTone;
      return s;
    }
    // A mark its vowel cannot take, as in "ba''o.", is written as it stands; a letter straight
    // after it makes the word one that no syllables spell. A full stop or a question mark there
    // ends a sentence, and a run of vowels with a second tone has its own warning.
    if ((r.pending == Toned || r.pending == Modified || r.pending == Untaken) && in(MARKS, b) &&
        !in(SENTENCE_ENDS, b) && (r.flags & SecondTaken) == 0 && !utf8_) {
      w.pending = Untaken;
      return {w};
    }
    if (r.pending == Untaken && is_ascii_letter(b)) {
      Step s = fresh(r, Plain, b);
      s.next.flags |= (r.flags & Warned) | PieceFailed;
      return s;
    }
    if (r.pending == OneD && is_d(b)) {
      // The second d of a crossed d, which the syllables spell as typed; the case is the first's.
      w.word = follow(w.word, b);
      w.flags |= Marked | Strong;
      w.pending = CrossedD;
      return {w};
    }
    if (is_ascii_letter(b) && case_changes(r, b) && !utf8_) {
      // The next piece starts afresh, knowing whether one before it failed.
      Step s = fresh(r, Plain, b);
      s.next.flags |= r.flags & (Warned | PieceFailed);
      if ((r.flags & Marked) != 0 && !accepts(r.word, b)) s.next.flags |= PieceFailed;
      return s;
    }
    if (is_ascii_letter(b)) {
      add_letter(w, b);
      return {w};
    }
    return end_word(r, b);
  }

  Step end_word(const Reading& r, int b) const {
    Event event = NoEvent;
    if (utf8_) {
      if (!r.told && (r.flags & Strong) != 0 && accepts(r.word, b)) event = ViqrWord;
    } else if ((r.flags & SecondTaken) != 0) {
      event = SecondTone;
    } else if ((r.flags & Warned) == 0) {
      event = word_event(r, b);
    }
    Step s = fresh(r, Plain, b);
    s.event = event;
    return s;
  }

  // What a word that ends before a byte is warned of, if anything. A full stop or a question
  // mark taken as a tone where the syllable's vowels have none was most likely meant to end a
  // sentence.
  Event word_event(const Reading& r, int b) const {
    if ((r.flags & PieceFailed) != 0) return NoWord;
    if ((r.flags & Marked) != 0 && !accepts(r.word, b)) return NoWord;
    return (words_.ends[r.word] & MisplacedStop) != 0 && tracks_runs() ? StopTaken : NoEvent;
  }

  // The byte after the input's backslash. A mark there is the input's own escape wherever it
  // stands: after a consonant, a space or a digit (dde.p\., 5\.) no vowel would have taken it,
  // but the backslash does no harm, and a writer may put one before every sentence's end, or
  // after every vowel. A parenthesis ends no sentence: "\(" but after a vowel is troff's escape
  // of a special character with its backslash lost ("\(em" for "\\(em").
  Step after_backslash(const Reading& r, int b) const {
    if (b == '\\') return {at(Troff)};
    const bool needless = b == '(' && r.before != Vowel;
    if (in(VOWELS, b) || is_d(b) || (in(MARKS, b) && !needless)) return {at(Mid)};
    // The byte is written as it stands: troff reads the escape that was meant.
    Step s = b == '\n' ? Step{at(LineStart)} : troff(r, b);
    s.event = NeedlessBackslash;
    return s;
  }

  // The byte after a backslash troff reads.
  Step troff(const Reading& r, int b) const {
    if (b == '\n') return {at(Mid)}; // the line goes on
    // A backslash here is the input's own escape; read as UTF-8, troff's escaped backslash.
    if (b == '\\') return {utf8_ ? at(Mid) : at(Backslash)};
    if (b >= 0x80) return fresh(r, Plain, b);
    // What troff reads after the escape's letter: a name, as a size reads, is read as a name;
    // a delimited argument, as the text it mostly is.
    switch (escape_argument(static_cast<unsigned char>(b))) {
    case EscapeArgument::TwoChars: return {at(TroffPair)};
    case EscapeArgument::Bracketed: return {at(TroffBracket)};
    case EscapeArgument::Comment:
    case EscapeArgument::JoiningComment: return {at(Comment)};
    case EscapeArgument::Name:
    case EscapeArgument::Size: return {at(TroffName)};
    default: return name_ends(b);
    }
  }
};

using Key = decltype(Reading{}.key());

// The states as a table by byte, with the event each is reached with.
struct Table {
  std::vector<std::array<std::uint32_t, 256>> next;
  std::vector<std::uint8_t> events;
  std::uint32_t line_start = 0;
};

Table walk(const Builder& builder) {
  std::map<std::pair<Key, Event>, std::uint32_t> ids;
  std::vector<std::pair<Reading, Event>> states;
  const auto id_of = [&](const Reading& r, Event e) {
    const auto [at, made] =
        ids.emplace(std::pair(r.key(), e), static_cast<std::uint32_t>(states.size()));
    if (made) states.emplace_back(r, e);
    return at->second;
  };
  Table t;
  t.line_start = id_of(Reading{}, NoEvent);
  for (std::size_t done = 0; done < states.size(); ++done) {
    const Reading r = states[done].first;
    t.events.push_back(states[done].second);
    std::array<std::uint32_t, 256> row{};
    for (int b = 0; b < 256; ++b) {
      const Step s = builder.step(r, b);
      row[static_cast<std::size_t>(b)] = id_of(s.next, s.event);
    }
    t.next.push_back(row);
  }
  return t;
}

// Merges the states that no input tells apart.
Table minimized(const Table& t) {
  const std::size_t count = t.next.size();
  const std::vector<std::uint32_t> block =
      equivalent_states(std::vector<std::uint32_t>(t.events.begin(), t.events.end()), 256,
                        [&t](std::size_t s, std::size_t b) { return t.next[s][b]; });
  // Those reached with no event first.
  std::vector<std::uint32_t> order(count, UINT32_MAX);
  std::uint32_t made = 0;
  for (const bool with_event : {false, true})
    for (std::size_t s = 0; s < count; ++s)
      if ((t.events[s] != NoEvent) == with_event && order[block[s]] == UINT32_MAX)
        order[block[s]] = made++;
  Table m;
  m.next.resize(made);
  m.events.resize(made);
  for (std::size_t s = 0; s < count; ++s) {
    const std::uint32_t id = order[block[s]];
    m.events[id] = t.events[s];
    for (std::size_t b = 0; b < 256; ++b) m.next[id][b] = order[block[t.next[s][b]]];
  }
  m.line_start = order[block[t.line_start]];
  return m;
}

} // namespace

BuiltAutomaton build_automaton(bool utf8) {
  const Table t = minimized(walk(Builder(utf8)));
  BuiltAutomaton a;
  // Bytes that every state sends to the same place are one class; HOLD is the last.
  std::map<std::vector<std::uint32_t>, std::uint8_t> classes;
  a.classes.resize(HOLD_BYTE + 1);
  for (std::size_t b = 0; b < HOLD_BYTE; ++b) {
    std::vector<std::uint32_t> column;
    for (const auto& row : t.next) column.push_back(row[b]);
    a.classes[b] = classes.emplace(column, static_cast<std::uint8_t>(classes.size())).first->second;
  }
  const auto hold = static_cast<std::uint8_t>(classes.size());
  a.classes[HOLD_BYTE] = hold;
  a.row_size = hold + 1U;
  const auto states = static_cast<std::uint32_t>(t.next.size());
  const auto first_event = static_cast<std::uint32_t>(
      std::find_if(t.events.begin(), t.events.end(), [](std::uint8_t e) { return e != NoEvent; }) -
      t.events.begin());
  if (states * a.row_size > EVENT_ROWS) return a; // too many states for the rows below EVENT_ROWS
  a.event_rows = first_event * a.row_size;
  // A state's own row, and the row past EVENT_ROWS that a state reached with an event has.
  const auto own = [&](std::uint32_t s) { return s * a.row_size; };
  const auto met = [&](std::uint32_t s) { return EVENT_ROWS + (s - first_event) * a.row_size; };
  a.next.assign(met(states), 0);
  for (std::uint32_t s = 0; s < states; ++s) {
    for (std::size_t b = 0; b < HOLD_BYTE; ++b) {
      const std::uint32_t to = t.next[s][b];
      a.next[own(s) + a.classes[b]] = to < first_event ? own(to) : met(to);
    }
    a.next[own(s) + hold] = own(s);
    if (s >= first_event)
      for (std::uint32_t c = 0; c < a.row_size; ++c) a.next[met(s) + c] = met(s);
  }
  a.events = t.events;
  a.line_start = own(t.line_start);
  return a;
}

} // namespace diaset
