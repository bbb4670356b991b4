"""Shrinks a program while the two interpreters keep diverging in the same way."""
from mutate import tokens
from run import compare


def _shrink(parts, still_diverges):
    """Delta debugging: drop chunks of parts, halving the chunk size down to one part."""
    size = max(len(parts) // 2, 1)
    while size >= 1:
        i, changed = 0, False
        while i < len(parts):
            candidate = parts[:i] + parts[i + size:]
            if candidate and still_diverges(candidate):
                parts, changed = candidate, True
            else:
                i += size
        if not changed:
            size //= 2
    return parts


def reduce(source, ours, ref, timeout=10):
    label, _, _ = compare(ours, ref, source, timeout)
    if label is None:
        return source

    def same(text):
        return compare(ours, ref, text, timeout)[0] == label

    lines = _shrink(source.splitlines(True), lambda ps: same("".join(ps)))
    toks = _shrink(tokens("".join(lines)), lambda ps: same("".join(ps)))
    return "".join(toks)
