#!/usr/bin/env python3
"""Policy texts for comparing which ones our parser and the official engine accept.

    parse_forms.py SEED COUNT

Writes one JSON string per line (the input of `cedar-oracle parse`): every stack of up to
five unary `!` and `-` before a set of operands and after each binary operator, and COUNT
random expressions (seeded) mixing every operator, literal, call and access form, some of
them cut or spliced with stray tokens so that refused texts are compared too.
"""
import itertools
import json
import random
import sys

SCOPE = "permit(principal, action, resource) when { %s };"

OPERANDS = ['1', 'true', '(1)', 'context', 'context.a', '"s"', '9223372036854775808', '9223372036854775807',
            '[1]', 'ip("1.2.3.4")', '1.isEmpty()', 'User::"a"', '(-1)', '-(1)', '{a: 1}', 'context["a"]']
ATOMS = ['1', '0', '-1', '9223372036854775807', '-9223372036854775808', 'true', 'false', '"s"', '"a*b"',
         'context', 'principal', 'resource', 'action', 'context.a', 'principal.n', 'User::"a"', 'Action::"r"',
         'context["s"]', 'ip("1.2.3.4")', 'decimal("1.5")', 'datetime("2024-01-01")', 'duration("1h")', '[]', '{}',
         'x', 'if', 'has', '?principal', 'Ns::E::"x"', 'User', 'decimal']
BINARY = ['||', '&&', '==', '!=', '<', '<=', '>', '>=', 'in', '+', '-', '*']
METHODS = ['contains', 'containsAll', 'containsAny', 'isEmpty', 'getTag', 'hasTag', 'lessThan', 'isIpv4',
           'isInRange', 'offset', 'toDate', 'foo', 'like']
STRAY = ['(', ')', '[', ']', '{', '}', ',', '.', ':', '::', '!', '-', '+', '&&', '||', 'then', 'else', 'is',
         'like', 'has', 'in', '"', '1', 'if', ';', '@', '?']


def unary_forms():
    for count in range(6):
        for stack in itertools.product('!-', repeat=count):
            for separator in ['', ' ']:
                for operand in OPERANDS:
                    yield separator.join(stack) + separator + operand if count else operand
    for prefix in ['1 -', '1 +', '1 *', '1 ==', '1 <', 'true &&', 'true ||', '1 in', '[', 'ip(']:
        closing = {'[': ']', 'ip(': ')'}.get(prefix, '')
        for count in range(1, 4):
            for stack in itertools.product('!-', repeat=count):
                for operand in ['1', 'true', 'context']:
                    yield '%s %s%s%s' % (prefix, ''.join(stack), operand, closing)


def expression(rng, depth=0):
    roll = rng.random()
    sub = lambda: expression(rng, depth + 1)
    if depth > 5 or roll < 0.25:
        return rng.choice(ATOMS)
    if roll < 0.45:
        return '%s %s %s' % (sub(), rng.choice(BINARY), sub())
    if roll < 0.50:
        return rng.choice(['!', '-', '!!', '--', '- ', '! ', '---', '!!!!', '-----', '!-', '-!']) + sub()
    if roll < 0.57:
        return '(%s)' % sub()
    if roll < 0.62:
        return 'if %s then %s else %s' % (sub(), sub(), sub())
    if roll < 0.67:
        return '[%s%s]' % (', '.join(sub() for _ in range(rng.randint(0, 3))), rng.choice(['', ',']))
    if roll < 0.72:
        keys = [rng.choice(['a', 'b', '"c"', 'if', 'x y', '"a"']) for _ in range(rng.randint(0, 3))]
        return '{%s%s}' % (', '.join('%s: %s' % (k, sub()) for k in keys), rng.choice(['', ',']))
    if roll < 0.80:
        arguments = ', '.join(sub() for _ in range(rng.randint(0, 2))) + rng.choice(['', '', ','])
        return '%s.%s(%s)' % (sub(), rng.choice(METHODS), arguments)
    if roll < 0.84:
        return '%s has %s' % (sub(), rng.choice(['a', 'a.b', '"s"', 'a.if', 'in', '1']))
    if roll < 0.87:
        return '%s like %s' % (sub(), rng.choice(['"a*"', '"\\*"', 'x', '"\\q"']))
    if roll < 0.91:
        return '%s is %s%s' % (sub(), rng.choice(['User', 'Ns::E', 'if', '1']), rng.choice(['', ' in ' + sub()]))
    if roll < 0.94:
        return sub() + rng.choice(['.a', '["a"]', '.if', '[1]', '.r.a'])
    if roll < 0.97:
        arguments = ', '.join(sub() for _ in range(rng.randint(0, 2))) + rng.choice(['', ','])
        return '%s(%s)' % (rng.choice(['ip', 'decimal', 'foo', 'contains', 'Ns::f']), arguments)
    return '%s %s %s' % (sub(), rng.choice(STRAY), sub())


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    for text in unary_forms():
        print(json.dumps(SCOPE % text))
    for _ in range(count):
        text = expression(rng)
        if rng.random() < 0.1:
            at = rng.randint(0, len(text))
            text = text[:at] + rng.choice(STRAY) + text[at:]
        print(json.dumps(SCOPE % text))


if __name__ == '__main__':
    main()
