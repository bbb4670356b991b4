"""Breaks a valid program token by token: drop, duplicate, swap or replace one token."""
import random
import re

TOKEN_RE = re.compile(r'@"(?:[^"]|"")*"|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|'
                      r'//[^\n]*|/\*.*?\*/|\d+\.\d*(?:[eE][-+]?\d+)?|0[xX][0-9a-fA-F]+|\d+|'
                      r'[A-Za-z_]\w*|<=>|>>>|\.\.\.|<-|::|</|/>|[-+*/%=!<>&|^]=|&&|\|\||'
                      r'<<|>>|\+\+|--|\s+|.', re.S)

REPLACEMENTS = ["(", ")", "{", "}", "[", "]", ";", ",", ".", ":", "::", "=", "<-", "+", "++",
                "?", "@", "local", "function", "class", "extends", "base", "this", "return",
                "break", "continue", "if", "else", "while", "do", "for", "foreach", "in",
                "switch", "case", "default", "try", "catch", "throw", "enum", "const",
                "static", "constructor", "yield", "resume", "delete", "clone", "typeof",
                "instanceof", "null", "1", "0x", "08", "1e", "1.5", '"s"', "'c'", "x", "\n",
                "/*", "\"", "...", "</", "/>", "#", "\\", "$"]


def tokens(source):
    return TOKEN_RE.findall(source)


def mutate(source, seed):
    r = random.Random(seed)
    toks = tokens(source)
    solid = [i for i, t in enumerate(toks) if not t.isspace()]
    if not solid:
        return source
    i = r.choice(solid)
    op = r.randint(0, 4)
    if op == 0:
        toks[i] = ""
    elif op == 1:
        toks[i] = toks[i] + " " + toks[i]
    elif op == 2:
        j = solid[min(solid.index(i) + 1, len(solid) - 1)]
        toks[i], toks[j] = toks[j], toks[i]
    elif op == 3:
        toks[i] = r.choice(REPLACEMENTS)
    else:
        toks[i] = toks[i] + " " + r.choice(REPLACEMENTS)
    return "".join(toks)
