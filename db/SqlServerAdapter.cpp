/*
 * Turns a statement into a token list and writes it back in SQLite's wording. Adapt tokenizes,
 * reads the verb and the FROM flag off the tokens, then hands them to a Rewriter. Level walks one
 * parenthesis level and handles what depends on the place in a select list; Construct handles the
 * rest and calls Level again for the inside of parentheses, so nested selects and arguments get
 * the same treatment. Database names met on the way are collected in the result, so that list is
 * complete only once the rewriting has run.
 */
#include "db/SqlServerAdapter.h"
#include "orvane/platform/Text.h"

#include <optional>

namespace orv::db {

namespace {

// Punct is one character per token, so '==' arrives as two tokens. Keywords have no kind of their
// own: they are Name.
enum class Tok { Space, Comment, String, QuotedName, Name, Number, Punct };

struct Token {
  Tok kind;
  std::string text;
};

// '@' and '#' start a name so that @@VERSION is one token; bytes from 0x80 up keep names in other
// scripts together.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' || c == '#' || c >= 0x80;
}
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits a statement into tokens; concatenating their texts gives the input back.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  // Returns the index past the closing quote, with i still on the opening one. With doubling, a
  // doubled quote stays inside: 'it''s' is one token. Without a closing quote the token runs to
  // the end of the text.
  auto quoted = [&](char close, bool doubling) {
    size_t j = i + 1;
    while (j < s.size()) {
      if (s[j] == close) {
        if (doubling && j + 1 < s.size() && s[j + 1] == close) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return s.size();
  };
  // Every branch must set end beyond i, otherwise the loop would not advance.
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t end;
    Tok kind;
    if (c <= ' ') {
      end = i;
      while (end < s.size() && static_cast<unsigned char>(s[end]) <= ' ') ++end;
      kind = Tok::Space;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      // The line break is left out of the comment and becomes part of the next blank token.
      end = s.find('\n', i);
      end = end == std::string_view::npos ? s.size() : end;
      kind = Tok::Comment;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      end = s.find("*/", i + 2);
      end = end == std::string_view::npos ? s.size() : end + 2;
      kind = Tok::Comment;
    } else if (c == '\'') {
      end = quoted('\'', true);
      kind = Tok::String;
    } else if (c == '"') {
      end = quoted('"', true);
      kind = Tok::QuotedName;
    } else if (c == '[') {
      end = quoted(']', false);
      kind = Tok::QuotedName;
    } else if (IsNameStart(c)) {
      end = i + 1;
      while (end < s.size() && IsNameChar(static_cast<unsigned char>(s[end]))) ++end;
      kind = Tok::Name;
    } else if (IsDigit(static_cast<char>(c)) ||
               (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]) && (out.empty() || out.back().kind != Tok::Name))) {
      // A dot starts a number as in .5, but directly after a Name token it stays punctuation, so
      // that a qualified name is split at its dots.
      end = i;
      while (end < s.size() && (IsDigit(s[end]) || s[end] == '.')) ++end;
      // The exponent is taken only when a digit follows: 1E-3 is one token, while 12em gives the
      // number 12 and the name em.
      if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        size_t k = end + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && IsDigit(s[k])) {
          end = k;
          while (end < s.size() && IsDigit(s[end])) ++end;
        }
      }
      kind = Tok::Number;
    } else {
      end = i + 1;
      kind = Tok::Punct;
    }
    out.push_back({kind, std::string(s.substr(i, end - i))});
    i = end;
  }
  return out;
}

bool IsNameTok(const Token& t) { return t.kind == Tok::Name || t.kind == Tok::QuotedName; }
bool IsPunct(const Token& t, char c) { return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == c; }
// The word to compare with must be given in upper case. A quoted name does not match, so [from] is
// not taken for the keyword.
bool IsWord(const Token& t, std::string_view upper) { return t.kind == Tok::Name && AsciiUpperCase(t.text) == upper; }
// The locking hints the job's statements carry on SQL Server.
bool IsTableHint(const std::string& upper) {
  return upper == "UPDLOCK" || upper == "HOLDLOCK" || upper == "ROWLOCK" || upper == "SERIALIZABLE";
}

// The bare text of a name token ([x] and "x" without their quotes).
std::string BareName(const Token& t) {
  if (t.kind == Tok::QuotedName && t.text.size() >= 2) return t.text.substr(1, t.text.size() - 2);
  return t.text;
}

// Works by index on a token list that stays unchanged during the run. Ranges are half open, and a
// method that takes several tokens reports the index after the last one through next. The adapter
// and the result are held by reference and must outlive the object.
class Rewriter {
 public:
  Rewriter(const SqlServerAdapter& adapter, std::vector<Token> tokens, AdaptedSql& result)
      : adapter_(adapter), t_(std::move(tokens)), result_(result) {}

  std::string Run() { return Level(0, t_.size()); }

 private:
  // Returns e when only blanks and comments are left, so callers compare with e before they read
  // the token.
  size_t NextSignificant(size_t i, size_t e) const {
    while (i < e && (t_[i].kind == Tok::Space || t_[i].kind == Tok::Comment)) ++i;
    return i;
  }

  // Index of the ')' that closes the '(' at i, or e when there is none.
  size_t MatchingParen(size_t i, size_t e) const {
    // Parentheses inside literals and comments are not Punct tokens and do not count. For (a,(b))
    // the depth goes 1, 2, 1, 0 and the last ')' is returned.
    int depth = 0;
    for (size_t j = i; j < e; ++j) {
      if (IsPunct(t_[j], '(')) ++depth;
      if (IsPunct(t_[j], ')') && --depth == 0) return j;
    }
    return e;
  }

  // The first spelling met is the one listed; a later one that differs only in ASCII letter case
  // adds nothing.
  void NoteDatabase(const std::string& name) {
    for (const auto& d : result_.databases)
      if (AsciiUpperCase(d) == AsciiUpperCase(name)) return;
    result_.databases.push_back(name);
  }

  // A qualified name starting at i: D.dbo.T, D..T, with a fourth part for a
  // column. Returns the replacement and sets next past it.
  std::optional<std::string> QualifiedName(size_t i, size_t e, size_t& next) {
    // The parts must touch, without blanks between them. A two-part name such as a.MA002 gives
    // nullopt and passes as it is. The middle part may be any name, not just dbo, and is dropped.
    if (!IsNameTok(t_[i])) return std::nullopt;
    size_t j = i + 1;
    if (j + 1 >= e || !IsPunct(t_[j], '.')) return std::nullopt;
    size_t tablePos;
    if (IsPunct(t_[j + 1], '.')) {
      tablePos = j + 2;  // D..T
    } else if (IsNameTok(t_[j + 1]) && j + 2 < e && IsPunct(t_[j + 2], '.')) {
      tablePos = j + 3;  // D.owner.T
    } else {
      return std::nullopt;
    }
    if (tablePos >= e || !IsNameTok(t_[tablePos])) return std::nullopt;
    next = tablePos + 1;
    // Decided before Schema is called, so a column reference alone does not put its database on
    // the list.
    if (auto column = ColumnPart(tablePos, e, next)) return column;
    return Schema(BareName(t_[i])) + "." + t_[tablePos].text;
  }

  // A fourth part after the table at tablePos: a column of that table,
  // referred to by the table's own name.
  std::optional<std::string> ColumnPart(size_t tablePos, size_t e, size_t& next) {
    size_t k = tablePos + 1;
    if (k + 1 < e && IsPunct(t_[k], '.') && IsNameTok(t_[k + 1])) {
      next = k + 2;
      return t_[tablePos].text + "." + t_[k + 1].text;
    }
    return std::nullopt;
  }

  std::string Schema(const std::string& database) {
    if (adapter_.IsOwnName(database)) return "main";
    NoteDatabase(database);
    return "\"" + database + "\"";
  }

  // Rewrites the tokens [b, e) of one parenthesis level.
  std::string Level(size_t b, size_t e) {
    // Output pieces; blanks and comments are not significant, so that an
    // added " AS name" or " LIMIT n" goes before them, never into a comment.
    using Pieces = std::vector<std::pair<std::string, bool>>;
    // All this state belongs to one parenthesis level, so TOP in a subselect puts its LIMIT inside
    // that subselect's parentheses. Example: SELECT TOP 5 n = a+b FROM T drops "TOP 5 " and "n =
    // ", collects a+b in item, and becomes SELECT a+b AS n FROM T LIMIT 5.
    Pieces out;
    Pieces item;        // current select item when it has a name= alias
    std::string alias;  // that alias
    bool inSelectList = false;
    bool itemStart = false;
    std::optional<std::string> limit;
    // While an alias is pending, pieces go to item, because the alias can be added only when the
    // end of the expression is known.
    auto emit = [&](const std::string& s, bool significant) {
      (alias.empty() ? out : item).emplace_back(s, significant);
    };
    // Inserts text after the last significant piece (';' not counted).
    auto insertAfterLast = [](Pieces& pieces, const std::string& text) {
      // Skipping ';' puts the limit before a closing semicolon: T; becomes T LIMIT 5;. With no
      // significant piece the text goes to the front.
      size_t at = 0;
      for (size_t k = 0; k < pieces.size(); ++k)
        if (pieces[k].second && pieces[k].first != ";") at = k + 1;
      pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), {text, true});
    };
    // Does nothing without a pending alias, so it can be called wherever an item may end. Clearing
    // alias sends the following pieces to out again.
    auto finishItem = [&]() {
      if (alias.empty()) return;
      insertAfterLast(item, " AS " + alias);
      out.insert(out.end(), item.begin(), item.end());
      item.clear();
      alias.clear();
    };

    for (size_t i = b; i < e; ++i) {
      const Token& tok = t_[i];
      if (tok.kind == Tok::Space || tok.kind == Tok::Comment) {
        emit(tok.text, false);
        continue;
      }
      if (tok.kind == Tok::Name) {
        std::string up = AsciiUpperCase(tok.text);
        if (up == "SELECT") {
          finishItem();
          emit(tok.text, true);
          inSelectList = true;
          itemStart = true;
          continue;
        }
        // Sees only words of this level: the FROM of a subselect in parentheses is met by its own
        // Level call and does not end the outer list.
        if (inSelectList && (up == "FROM" || up == "INTO" || up == "WHERE" || up == "GROUP" || up == "ORDER" ||
                             up == "HAVING" || up == "UNION")) {
          finishItem();
          inSelectList = false;
        }
        if (inSelectList && itemStart) {
          // itemStart stays true, so TOP or a name= alias is still recognized after DISTINCT.
          if (up == "DISTINCT" || up == "ALL") {
            emit(tok.text, true);
            continue;
          }
          size_t n = NextSignificant(i + 1, e);
          if (up == "TOP" && n < e && t_[n].kind == Tok::Number) {
            limit = t_[n].text;
            // One less than the next token to read, because the loop's ++i follows.
            i = NextSignificant(n + 1, e) - 1;  // drop TOP n and the blanks after it
            continue;
          }
          // A second '=' means a comparison written ==, not an alias.
          if (n + 1 < e && IsPunct(t_[n], '=') && !IsPunct(t_[n + 1], '=')) {
            alias = tok.text;
            itemStart = false;
            i = NextSignificant(n + 1, e) - 1;
            continue;
          }
        }
      }
      if (inSelectList && IsPunct(tok, ',')) {
        finishItem();
        emit(tok.text, true);
        itemStart = true;
        continue;
      }
      // Past the first token of an item an '=' is a comparison: in a + b = c, b does not become an
      // alias.
      itemStart = false;
      size_t next = i + 1;
      emit(Construct(i, e, next), true);
      i = next - 1;
    }
    // An item still open at the end must reach out before the limit is placed: SELECT TOP 1 n = 5
    // becomes SELECT 5 AS n LIMIT 1.
    finishItem();
    if (limit) insertAfterLast(out, " LIMIT " + *limit);
    std::string text;
    for (const auto& piece : out) text += piece.first;
    return text;
  }

  // The rewritten text of the construct that starts at token i; next is set
  // past the tokens it takes.
  std::string Construct(size_t i, size_t e, size_t& next) {
    const Token& tok = t_[i];
    // Returning tok.text with next left here means "unchanged"; Level then goes on with the token
    // that follows.
    next = i + 1;
    if (IsPunct(tok, '(')) {
      size_t m = MatchingParen(i, e);
      // Without a closing parenthesis only the '(' is emitted, and what follows is handled on the
      // current level.
      if (m >= e) return tok.text;
      next = m + 1;
      return "(" + Level(i + 1, m) + ")";
    }
    // ".dbo.T" from an empty database name: the connection's own database.
    if (IsPunct(tok, '.') && i + 3 < e && IsWord(t_[i + 1], "DBO") && IsPunct(t_[i + 2], '.') && IsNameTok(t_[i + 3]) &&
        (i == 0 || !(IsNameTok(t_[i - 1]) || IsPunct(t_[i - 1], ')') || IsPunct(t_[i - 1], '.')))) {
      // The test of the token before keeps this from matching in the middle of a longer name.
      // .dbo.T becomes main.T, and .dbo.T.C becomes T.C.
      next = i + 4;
      if (auto column = ColumnPart(i + 3, e, next)) return *column;
      return "main." + t_[i + 3].text;
    }
    if (IsNameTok(tok)) {
      if (auto q = QualifiedName(i, e, next)) return *q;
      next = i + 1;
    }
    if (tok.kind != Tok::Name) return tok.text;

    std::string up = AsciiUpperCase(tok.text);
    // The parentheses keep the concatenation one operand within a larger expression.
    if (up == "@@VERSION") return "('SQLite ' || sqlite_version())";
    size_t p = NextSignificant(i + 1, e);
    // The Oracle row lock of a SELECT (FOR UPDATE): on SQLite the
    // transaction holds the write lock already.
    if (up == "FOR" && p < e && IsWord(t_[p], "UPDATE")) {
      next = p + 1;
      return "";
    }
    bool call = p < e && IsPunct(t_[p], '(');
    // The rewrites below need a '(' after the word, so a column that merely shares such a name is
    // left alone.
    if (!call) return tok.text;
    if (up == "GETDATE") {
      size_t close = NextSignificant(p + 1, e);
      if (close < e && IsPunct(t_[close], ')')) {
        next = close + 1;
        // The same layout in which SqliteStatement binds date parameters, so the two compare
        // correctly as text.
        return "strftime('%Y-%m-%d %H:%M:%f','now','localtime')";
      }
      return tok.text;
    }
    // Only the name is replaced; Level meets the argument list next and rewrites it in turn.
    if (up == "SUBSTRING") return "substr";
    // Table hints (WITH (UPDLOCK, HOLDLOCK)): SQLite's write lock is taken by
    // the transaction itself (BEGIN IMMEDIATE), so they are dropped.
    if (up == "WITH") {
      size_t m = MatchingParen(p, e);
      if (m >= e) return tok.text;
      // All or nothing: WITH (UPDLOCK, HOLDLOCK) disappears, but one other word or an empty list
      // leaves the whole clause in place.
      bool hints = false;
      for (size_t k = p + 1; k < m; ++k) {
        const Token& h = t_[k];
        if (h.kind == Tok::Space || h.kind == Tok::Comment || IsPunct(h, ',')) continue;
        if (h.kind != Tok::Name || !IsTableHint(AsciiUpperCase(h.text))) return tok.text;
        hints = true;
      }
      if (!hints) return tok.text;
      next = m + 1;
      return "";
    }
    if (up == "CONVERT") {
      size_t m = MatchingParen(p, e);
      if (m >= e) return tok.text;
      size_t type = NextSignificant(p + 1, m);
      size_t comma = NextSignificant(type + 1, m);
      if (type < m && t_[type].kind == Tok::Name && comma < m && IsPunct(t_[comma], ',')) {
        std::string ty = AsciiUpperCase(t_[type].text);
        if (ty == "INT" || ty == "INTEGER" || ty == "SMALLINT" || ty == "TINYINT" || ty == "BIGINT") {
          next = m + 1;
          // The argument goes through Level, so nested forms are covered: convert(int,
          // substring(a,1,2)) becomes CAST(substr(a,1,2) AS INTEGER). Other target types leave the
          // call as it is.
          std::string inner = Level(comma + 1, m);
          size_t lead = 0;
          while (lead < inner.size() && static_cast<unsigned char>(inner[lead]) <= ' ') ++lead;
          return "CAST(" + inner.substr(lead) + " AS INTEGER)";
        }
      }
    }
    return tok.text;
  }

  const SqlServerAdapter& adapter_;
  std::vector<Token> t_;
  AdaptedSql& result_;
};

}  // namespace

SqlServerAdapter::SqlServerAdapter(std::vector<std::string> ownNames) : ownNames_(std::move(ownNames)) {}

bool SqlServerAdapter::IsOwnName(std::string_view name) const {
  std::string up = AsciiUpperCase(name);
  if (up == "MAIN") return true;
  // Empty own names are skipped, so an empty database name does not count as the connection's own.
  for (const auto& n : ownNames_)
    if (!n.empty() && AsciiUpperCase(n) == up) return true;
  return false;
}

AdaptedSql SqlServerAdapter::Adapt(std::string_view sql) const {
  AdaptedSql result;
  std::vector<Token> tokens = Tokenize(sql);
  for (const Token& t : tokens) {
    // Only the first token that is neither blank nor comment is looked at; if it is not a word, as
    // in "(SELECT", verb stays empty.
    if (t.kind == Tok::Space || t.kind == Tok::Comment) continue;
    if (t.kind == Tok::Name) result.verb = AsciiUpperCase(t.text);
    break;
  }
  // Counts FROM at any depth and in any statement, DELETE FROM included. Both loops must come
  // before the tokens are moved into the rewriter.
  for (const Token& t : tokens)
    if (IsWord(t, "FROM")) result.readsTables = true;
  Rewriter rewriter(*this, std::move(tokens), result);
  result.text = rewriter.Run();
  return result;
}

}  // namespace orv::db
