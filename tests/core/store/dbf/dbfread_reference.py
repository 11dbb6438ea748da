#!/usr/bin/python3
"""Reference dump of dBase tables through Debian's python3-dbfread, in the JSON Lines layout
of our own dump, so the corpus test can compare the two value by value.

Usage: /usr/bin/python3 dbfread_reference.py TABLE...

For each table it prints one line {"table": PATH, "ok": true} or {"table": PATH, "ok": false,
"error": "..."}, and when ok the header line and one line per record:

  {"version":N,"codepage":NAME,"fields":[{"name":..,"type":..,"len":..,"dec":..}]}
  {"recno":N,"deleted":B,"values":{NAME:VALUE,...}}

Text encoding, in this order:
  * ENCODING_OVERRIDES below: tables whose own repository's tests name the encoding;
  * a .cpg file beside the table when byte 29 (language driver) is 0;
  * dbfread's table for byte 29 when it is not 0 and dbfread knows it;
  * latin-1 otherwise, and whenever the chosen encoding cannot decode the table (latin-1
    keeps every byte).
"codepage" is Python's canonical codec name of the encoding used.

Conventions normalised so both sides print the same thing:
  * recno: dbfread yields live and deleted records separately; the record number is the
    record's position in the file, found from the deleted marks at the header's stride.
  * N and F: dbfread gives int, float or None; printed as JSON numbers or null. Our dump
    prints the stored text; the test strips '*' padding, reads "," as "." and compares the
    doubles.
  * Y: dbfread's Decimal printed as a JSON number (float of the exact decimal).
  * D: "yyyymmdd" or "" for dbfread's None. T and @: "yyyymmddhhmmss" or null.
  * M: text decoded like C fields (binary Visual FoxPro memos included); G, P and dBase B
    memos: null on both sides (their bytes are not dumped).
  * _NullFlags: dbfread ignores it; the script applies it (null where a field's bit is set),
    as our reader does, and leaves the system field itself out.
  * Duplicate field names are kept in order (dbfread's OrderedDict would merge them).
"""
import codecs
import datetime
import decimal
import json
import os
import struct
import sys

import dbfread
from dbfread.codepages import guess_encoding

ENCODING_OVERRIDES = {
    'NDbfReader.Tests/Samples/CzechEncoding.dbf': 'cp1250',
    'NDbfReader.Tests/Samples/BigCzechData.dbf': 'cp1250',
    'Test/Data/DBF/Cz-852.dbf': 'cp852',
    'test/fixtures/dbase_not_latin1.dbf': 'big5',
    'test/fixtures/vfp_gb2312_memo.dbf': 'gb2312',
}

CPG_NAMES = {'big-5': 'big5', '1251': 'cp1251', '1250': 'cp1250', '1252': 'cp1252',
             '874': 'cp874', 'shiftjis': 'shift_jis', 'koi8r': 'koi8_r'}


def find_cpg(path):
    stem = os.path.splitext(os.path.basename(path))[0].lower()
    d = os.path.dirname(path) or '.'
    for name in os.listdir(d):
        if name.lower() == stem + '.cpg':
            with open(os.path.join(d, name), 'rb') as f:
                return f.read().decode('ascii', 'replace').strip()
    return None


def choose_encoding(path, ldid):
    for suffix, enc in ENCODING_OVERRIDES.items():
        if path.replace(os.sep, '/').endswith(suffix):
            return enc
    if ldid == 0:
        cpg = find_cpg(path)
        if cpg:
            name = CPG_NAMES.get(cpg.lower(), cpg)
            try:
                codecs.lookup(name)
                return name
            except LookupError:
                pass
        return 'latin-1'
    try:
        return guess_encoding(ldid)
    except LookupError:
        return 'latin-1'


def null_bits(raw_header, fields):
    """Bit of each nullable field in _NullFlags (V/Q fields take a length bit first)."""
    bits = {}
    bit = 0
    pos = 32
    for i, f in enumerate(fields):
        flags = raw_header[pos + 18] if pos + 18 < len(raw_header) else 0
        pos += 32
        if f.type == '0' or flags & 0x01:
            continue
        if f.type in 'VQ':
            bit += 1
        if flags & 0x02:
            bits[i] = bit
            bit += 1
    return bits


def convert(field, value, encoding):
    t = field.type
    if t in 'GP' or (t == 'B' and not isinstance(value, float)):
        return None
    if value is None:
        return '' if t == 'D' else None
    if t in 'CVM':
        if isinstance(value, bytes):
            value = value.decode(encoding)
        return value.rstrip('\0 ') if t == 'M' else value
    if t == 'D':
        return value.strftime('%Y%m%d')
    if t in 'T@':
        return value.strftime('%Y%m%d%H%M%S')
    if isinstance(value, decimal.Decimal):
        return float(value)
    return value


def dump(path):
    with open(path, 'rb') as f:
        raw = f.read()
    ldid = raw[29] if len(raw) > 29 else 0
    encoding = choose_encoding(path, ldid)
    try:
        return dump_with(path, raw, encoding)
    except UnicodeDecodeError:
        return dump_with(path, raw, 'latin-1')


def dump_with(path, raw, encoding):
    table = dbfread.DBF(path, encoding=encoding, ignore_missing_memofile=True,
                        recfactory=list)
    fields = table.fields
    nullflags = [i for i, f in enumerate(fields) if f.type == '0']
    bits = null_bits(raw, fields) if nullflags else {}
    lines = [json.dumps({
        'version': table.header.dbversion,
        'codepage': codecs.lookup(encoding).name,
        'fields': [{'name': f.name, 'type': f.type, 'len': f.length, 'dec': f.decimal_count}
                   for f in fields if f.type != '0'],
    }, ensure_ascii=False)]

    # Record numbers from the deleted marks, at the header's record length.
    marks = []
    pos = table.header.headerlen
    while pos < len(raw) and raw[pos] != 0x1A:
        marks.append(raw[pos:pos + 1])
        pos += max(table.header.recordlen, 1)
    live = [i + 1 for i, m in enumerate(marks) if m == b' ']
    dead = [i + 1 for i, m in enumerate(marks) if m == b'*']

    recs = []
    for kind, numbers in ((False, live), (True, dead)):
        source = table.deleted if kind else table.records
        for n, rec in enumerate(source):
            recno = numbers[n] if n < len(numbers) else None
            items = []
            flags = None
            for i, (name, value) in enumerate(rec):
                if fields[i].type == '0':
                    flags = value
            for i, (name, value) in enumerate(rec):
                f = fields[i]
                if f.type == '0':
                    continue
                if i in bits and flags is not None:
                    b = bits[i]
                    if b // 8 < len(flags) and flags[b // 8] >> (b % 8) & 1:
                        value = None
                items.append(json.dumps(name, ensure_ascii=False) + ':' +
                             json.dumps(convert(f, value, encoding), ensure_ascii=False))
            recs.append((recno or 0, '{"recno":%d,"deleted":%s,"values":{%s}}' %
                         (recno or 0, 'true' if kind else 'false', ','.join(items))))
    recs.sort(key=lambda r: r[0])
    return lines + [r[1] for r in recs]


def main():
    out = sys.stdout
    for path in sys.argv[1:]:
        try:
            lines = dump(path)
        except Exception as e:  # every failure of the reference is data for the test
            out.write(json.dumps({'table': path, 'ok': False,
                                  'error': '%s: %s' % (type(e).__name__, e)}) + '\n')
            continue
        out.write(json.dumps({'table': path, 'ok': True}) + '\n')
        for line in lines:
            out.write(line + '\n')


if __name__ == '__main__':
    main()
