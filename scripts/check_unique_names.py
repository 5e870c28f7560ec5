#!/usr/bin/env python3
"""Fails when one name is defined twice at the same namespace scope anywhere in the given sources.

Every package is linked into the same executables, so two classes of one name in one namespace (say two
structs `ChangeData` at global scope in two features) share the symbols of their inline members: the
linker keeps whichever definition it meets first for both, and one type runs the other's destructor.
The same holds for two free functions of one name and parameter list. Checked here, per namespace:
class, struct, union and enum definitions, and free function definitions that are not `static`
(inline ones in headers and external ones in source files alike; overloads differ by their parameter
types). Anonymous namespaces, function bodies and class bodies are left out: what they hold has no
name another library can bind to; so is the global `main`, of which every executable has its own.

The scan is a light tokenizer, not a compiler: comments, strings and preprocessor lines are dropped,
braces are matched, and `#if` branches are both read.

    scripts/check_unique_names.py [dir-or-file ...]   (default: src and tests)
    scripts/check_unique_names.py --self-test
"""

import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')

TOKEN_RE = re.compile(
    r'''(?P<ws>\s+)
      | (?P<ident>[A-Za-z_][A-Za-z_0-9]*)
      | (?P<num>\.?[0-9](?:[A-Za-z0-9_.']|[eEpP][+-])*)
      | (?P<punct>::|->|\.\.\.|<=>|<<=|>>=|&&|\|\||[-+*/%^&|!=<>]=|\+\+|--|<<|[{}()\[\];,<>:=.*&~!?+\-/%^|#])
    ''', re.VERBOSE)

RAW_STRING_RE = re.compile(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(')
TYPE_KEYS = {'class', 'struct', 'union', 'enum'}
# Words in front of a declarator that are not its name.
NOT_NAMES = {'const', 'volatile', 'noexcept', 'override', 'final', 'throw', 'decltype', 'sizeof',
             'alignas', 'requires', 'return', 'if', 'while', 'for', 'switch'}


def strip_comments_strings_preprocessor(text):
    """Returns the text with comments, string and character literals and preprocessor lines blanked,
    keeping line breaks so that line numbers stay right."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c in ' \t':
            out.append(c)
            i += 1
            continue
        if at_line_start and c == '#':
            # A preprocessor line, with its continuations.
            while i < n and text[i] != '\n':
                if text[i] == '\\' and i + 1 < n and text[i + 1] == '\n':
                    out.append('\n')
                    i += 2
                    continue
                i += 1
            continue
        at_line_start = False
        if text.startswith('//', i):
            while i < n and text[i] != '\n':
                i += 1
            continue
        if text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append('\n' * text.count('\n', i, end))
            i = end
            continue
        m = RAW_STRING_RE.match(text, i, i + 40) if c in 'uULR' else None
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            close = ')' + m.group(1) + '"'
            end = text.find(close, m.end())
            end = n if end < 0 else end + len(close)
            out.append(' ""' + '\n' * text.count('\n', i, end))
            i = end
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            quote = c
            j = i + 1
            while j < n and text[j] != quote and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(' "" ' if quote == '"' else " 0 ")
            i = j + 1
            continue
        if c == '\n':
            at_line_start = True
        out.append(c)
        i += 1
    return ''.join(out)


def tokenize(text):
    tokens = []
    line = 1
    pos = 0
    n = len(text)
    while pos < n:
        m = TOKEN_RE.match(text, pos)
        if not m:
            pos += 1
            continue
        kind = m.lastgroup
        value = m.group(kind)
        if kind == 'ws':
            line += value.count('\n')
        else:
            tokens.append((value, line))
        pos = m.end()
    return tokens


def matching(tokens, start, open_tok, close_tok):
    """Index of the token closing the group opened at `start`."""
    depth = 0
    for k in range(start, len(tokens)):
        t = tokens[k][0]
        if t == open_tok:
            depth += 1
        elif t == close_tok:
            depth -= 1
            if depth == 0:
                return k
    return len(tokens) - 1


def type_definition(stmt):
    """The name a statement ending in `{` defines as a type, or None. `stmt` holds the tokens since
    the last `;`, `{` or `}` at this scope."""
    words = [t for t, _ in stmt]
    if 'template' in words[:1]:
        # Skip the template parameter list.
        k = 1
        if k < len(words) and words[k] == '<':
            depth = 0
            while k < len(words):
                if words[k] == '<':
                    depth += 1
                elif words[k] == '>':
                    depth -= 1
                elif words[k] == '>>':
                    depth -= 2
                if depth <= 0:
                    break
                k += 1
        words = words[k + 1:]
    # `enum class X : int`, `struct [[nodiscard]] X final : Base`, `class EXPORT X`
    if not words or words[0] not in TYPE_KEYS:
        return None
    k = 1
    if words[0] == 'enum' and k < len(words) and words[k] in ('class', 'struct'):
        k += 1
    name = []
    while k < len(words):
        w = words[k]
        if w == '[':
            k = k + words[k:].index(']') + 2 if ']' in words[k:] else len(words)
            continue
        if re.match(r'[A-Za-z_]\w*$', w) and w not in ('final',):
            name = [w]
            k += 1
            while k + 1 < len(words) and words[k] == '::':
                name.append(words[k + 1])
                k += 2
            # An export macro stands in front of the name: take the last identifier in the run.
            if k < len(words) and re.match(r'[A-Za-z_]\w*$', words[k]) and words[k] not in ('final',):
                continue
            break
        break
    if not name:
        return None  # anonymous struct or enum
    if k < len(words) and words[k] == '<':
        return None  # a specialisation names no new type
    return '::'.join(name)


def function_definition(stmt):
    """(name, parameters) of a free function a statement ending in `{` defines, or None."""
    words = [t for t, _ in stmt]
    if not words or '(' not in words:
        return None
    if words[0] in ('namespace', 'extern', 'using', 'typedef', 'static_assert') or words[0] in TYPE_KEYS:
        return None
    if '=' in words and words.index('=') < words.index('('):
        return None  # a variable with a braced or lambda initialiser
    # Skip the template parameter list.
    k = 0
    if words[0] == 'template':
        k = matching_angle(words, 1) + 1
    angle = 0
    for i in range(k, len(words)):
        w = words[i]
        if w == 'operator':
            j = i + 1
            if j + 1 < len(words) and words[j] == '(' and words[j + 1] == ')':
                j += 2  # operator()
            while j < len(words) and words[j] != '(':
                j += 1
            if j == len(words):
                return None
            name_start, paren = i, j
            name = ''.join(words[i:j])
            break
        if w == '<' and i > 0 and re.match(r'[A-Za-z_]\w*$', words[i - 1]):
            angle += 1
        elif w == '>' and angle:
            angle -= 1
        elif w == '>>' and angle:
            angle = max(0, angle - 2)
        elif w == '(' and angle == 0:
            name_start = i - 1
            if name_start < k or not re.match(r'[A-Za-z_]\w*$', words[name_start]) or words[name_start] in NOT_NAMES:
                return None
            paren = i
            name = words[name_start]
            break
    else:
        return None
    close = matching(list(zip(words, [0] * len(words))), paren, '(', ')')
    return finish(words, k, name_start, name, words[paren + 1:close], close)


def matching_angle(words, start):
    depth = 0
    for k in range(start, len(words)):
        if words[k] == '<':
            depth += 1
        elif words[k] == '>':
            depth -= 1
        elif words[k] == '>>':
            depth -= 2
        if depth <= 0:
            return k
    return len(words) - 1


def finish(words, k, name_start, name, params, close):
    prefix = words[k:name_start]
    if name_start > 0 and words[name_start - 1] == '::':
        return None  # a member (or qualified) definition: its class or namespace is declared elsewhere
    if 'static' in prefix or 'friend' in prefix:
        return None
    if not prefix and not name.startswith('operator'):
        return None  # no return type: a macro call or a constructor-like statement
    if any(w in ('.', '->') for w in prefix):
        return None
    # After the parameter list only qualifiers, a trailing return type or a `requires` may follow;
    # anything else (say a macro with a braced argument) is not a function definition.
    rest = words[close + 1:]
    if rest and rest[0] not in ('const', 'noexcept', '->', 'requires', 'override', 'final', '&', '&&', 'throw',
                                'volatile'):
        return None
    return name, normalise_parameters(params)


def normalise_parameters(params):
    """The parameter types, without names and default values, so that two definitions with the same
    types compare equal."""
    result = []
    current = []
    depth = 0
    for w in params + [',']:
        if w in ('(', '[', '{', '<'):
            depth += 1
        elif w in (')', ']', '}', '>'):
            depth -= 1
        elif w == '>>':
            depth -= 2
        if w == ',' and depth <= 0:
            if '=' in current:
                current = current[:current.index('=')]
            if len(current) > 1 and re.match(r'[A-Za-z_]\w*$', current[-1]) and current[-2] not in ('::', 'unsigned', 'signed', 'long', 'short'):
                current = current[:-1]
            if current and current != ['void']:
                result.append(' '.join(current))
            current = []
            depth = 0
            continue
        current.append(w)
    return ', '.join(result)


def scan(path, text):
    """Yields (scope, kind, name, line) for every definition at namespace scope in one file."""
    tokens = tokenize(strip_comments_strings_preprocessor(text))
    definitions = []
    # Each frame: ('ns', name) for a named namespace, ('anon',), ('extern',); class and function
    # bodies are skipped whole.
    scope = []
    stmt = []
    i = 0
    n = len(tokens)
    while i < n:
        t, line = tokens[i]
        if t == ';':
            stmt = []
            i += 1
            continue
        if t == '}':
            if scope:
                scope.pop()
            stmt = []
            i += 1
            continue
        if t != '{':
            stmt.append(tokens[i])
            i += 1
            continue
        words = [w for w, _ in stmt]
        if words.count('(') > words.count(')'):
            # A braced default argument or initialiser inside a parameter list.
            close = matching(tokens, i, '{', '}')
            stmt.extend(tokens[i:close + 1])
            i = close + 1
            continue
        if words and (words[0] == 'namespace' or words[:2] == ['inline', 'namespace']):
            names = [w for w in words[words.index('namespace') + 1:] if w != '::']
            names = [w for w in names if re.match(r'[A-Za-z_]\w*$', w)]
            if not names:
                scope.append(('anon',))
            else:
                # `namespace a::b {` closes with one brace: keep it as one frame.
                scope.append(('ns', '::'.join(names)))
            stmt = []
            i += 1
            continue
        if words[:1] == ['extern'] and len(words) <= 2:
            scope.append(('extern',))
            stmt = []
            i += 1
            continue
        in_anonymous = any(frame[0] == 'anon' for frame in scope)
        scope_name = '::'.join(frame[1] for frame in scope if frame[0] == 'ns')
        close = matching(tokens, i, '{', '}')
        if not in_anonymous and stmt:
            type_name = type_definition(stmt)
            if type_name:
                definitions.append((scope_name, 'type', type_name, stmt[0][1]))
            else:
                function = function_definition(stmt)
                if function and not (function[0] == 'main' and not scope_name):
                    name, params = function
                    definitions.append((scope_name, 'function', '%s(%s)' % (name, params), stmt[0][1]))
        # A constructor's braced member initialiser (`: m_a{a}, m_b(b) {`) continues the statement.
        following = tokens[close + 1][0] if close + 1 < n else ''
        if following in (',', '{') and ':' in words:
            stmt = stmt + [('{', line), ('}', line)]
        else:
            stmt = []
        i = close + 1
    return definitions


def collect(paths):
    files = []
    for root in paths:
        if os.path.isfile(root):
            files.append(root)
            continue
        for dirpath, dirnames, filenames in os.walk(root):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.join(dirpath, name))
    return files


def duplicates(sources):
    """`sources` maps a path to its text. Returns {(scope, kind, name): [(path, line), ...]} for
    every name defined more than once."""
    seen = defaultdict(list)
    for path, text in sources.items():
        for scope_name, kind, name, line in scan(path, text):
            seen[(scope_name, kind, name)].append((path, line))
    return {key: places for key, places in seen.items() if len(places) > 1}


def report(found):
    lines = []
    for (scope_name, kind, name), places in sorted(found.items()):
        where = scope_name + '::' if scope_name else '::'
        lines.append('%s %s%s is defined %d times:' % (kind, where, name, len(places)))
        for path, line in places:
            lines.append('    %s:%d' % (path, line))
    return lines


def self_test():
    cases = [
        # (description, {file: text}, expected duplicate keys)
        ('two structs at global scope',
         {'a.h': 'struct ChangeData { int a; };', 'b.h': 'struct ChangeData { bool b; };'},
         {('', 'type', 'ChangeData')}),
        ('the same name in two namespaces',
         {'a.h': 'namespace jobs {\nstruct ChangeData { int a; };\n} // namespace jobs',
          'b.h': 'namespace parts { struct ChangeData { bool b; }; }'},
         set()),
        ('the same name in one namespace opened twice',
         {'a.h': 'namespace jobs { struct ChangeData {}; }', 'b.cpp': 'namespace jobs { struct ChangeData {}; }'},
         {('jobs', 'type', 'ChangeData')}),
        ('nested namespaces written both ways',
         {'a.h': 'namespace a::b { enum class Kind { X }; }', 'b.h': 'namespace a { namespace b { enum Kind : int { Y }; } }'},
         {('a::b', 'type', 'Kind')}),
        ('anonymous namespaces, class bodies and function bodies are left out',
         {'a.cpp': 'namespace { struct Row { int a; }; bool less(int a, int b) { return a < b; } }\n'
                   'struct Outer { struct Row { int x; }; };\n'
                   'void f() { struct Row { double d; }; }',
          'b.cpp': 'namespace { struct Row { QString s; }; bool less(int x, int y) { return x > y; } }'},
         set()),
        ('forward declarations, specialisations and comments are no definitions',
         {'a.h': 'struct Job;\nclass Shop;\n// struct Job {};\nconst char *s = "struct Job {";\n'
                 'template <> struct std::hash<Job> { };',
          'b.h': 'struct Job { int id; };\n/* class Shop { }; */'},
         set()),
        ('templates, attributes, final and bases',
         {'a.h': 'template <typename T, int N = 3> class [[nodiscard]] Box final : public Base<T> { };',
          'b.h': 'class Box : QObject { Q_OBJECT };'},
         {('', 'type', 'Box')}),
        ('inline free functions compare by name and parameter types',
         {'a.h': 'inline QString label(const Job &job, int width = 3) { return {}; }\n'
                 'QString label(const Job &job, const QString &s = {});\n'
                 'inline QString label(int n) { return {}; }',
          'b.h': 'inline QString label(const Job &other, int w) { return {}; }\n'
                 'static QString label(double d) { return {}; }',
          'c.cpp': 'static QString label(double d) { return {}; }\nQString label(float f) { return {}; }\n'
                   'QString Widget::label(int n) const { return {}; }'},
         {('', 'function', 'label(const Job &, int)')}),
        ('functions returning templates, operators and trailing return types',
         {'a.h': 'inline std::function<void(int)> make(int a) { return {}; }\n'
                 'inline bool operator==(const A &a, const A &b) { return true; }\n'
                 'inline auto total(const QList<int> &v) -> QMap<int, int> { return {}; }',
          'b.cpp': 'std::function<void(int)> make(int b) { return {}; }\n'
                   'bool operator==(const A &x, const A &y) { return false; }\n'
                   'auto total(const QList<int> &w) -> QMap<int, int> { return {}; }'},
         {('', 'function', 'make(int)'), ('', 'function', 'operator==(const A &, const A &)'),
          ('', 'function', 'total(const QList < int > &)')}),
        ('constructors with braced initialisers, lambdas and macros',
         {'a.cpp': 'Box::Box(int a) : m_a{a}, m_b(a) { }\nconst auto f = [](int x) { return x; };\n'
                   'Q_LOGGING_CATEGORY(lc, "x")\nQTEST_MAIN(Test)\nint Box::g() { return 1; }\nint table[] = {1, 2};',
          'b.cpp': 'Box::Box(int a) : m_a{a}, m_b(a) { }\nconst auto f = [](int x) { return x; };\n'
                   'struct Value { int v; } value{3};\nint table2[] = {1, 2};',
          'c.cpp': 'struct Value final { int w; };'},
         {('', 'type', 'Value')}),
        ('every program has its own main, but not every namespace',
         {'a.cpp': 'int main(int argc, char *argv[]) { return 0; }\nnamespace tools { void main() { } }',
          'b.cpp': 'int main(int argc, char *argv[]) { return 1; }\nnamespace tools { void main() { } }'},
         {('tools', 'function', 'main()')}),
        ('preprocessor lines and raw strings are skipped',
         {'a.h': '#define DECLARE(X) struct X {};\nconst char *s = R"(struct Y { })";\n#if 0\n#endif\nstruct Z {};',
          'b.h': 'struct Y {};\nstruct Z {};'},
         {('', 'type', 'Z')}),
    ]
    failures = 0
    for description, sources, expected in cases:
        got = set(duplicates(sources).keys())
        if got != expected:
            failures += 1
            print('FAIL %s: expected %s, got %s' % (description, sorted(expected), sorted(got)))
    print('%d of %d self-test cases passed' % (len(cases) - failures, len(cases)))
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    roots = argv[1:] or ['src', 'tests']
    sources = {}
    for path in collect(roots):
        with open(path, encoding='utf-8', errors='replace') as f:
            sources[path] = f.read()
    found = duplicates(sources)
    if found:
        print('\n'.join(report(found)))
        print('The linker binds such names to whichever definition it meets first. Put file-local '
              'names into an anonymous namespace and a feature\'s names into its own namespace.',
              file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
