#!/usr/bin/python3
"""Writes the seed files of the table-reader fuzz target into fuzz/corpus/dbf/: small valid
tables of each header kind we read and a few broken ones. Rerun after changing it:
/usr/bin/python3 tests/core/store/dbf/make_fuzz_seeds.py"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..',
                   'fuzz', 'corpus', 'dbf')


def table(fields, records, version=0x03, ldid=0xC8, backlink=False, count=None,
          header_len=None, record_len=None, terminator=b'\r', eof=b'\x1a'):
    """fields: (name, type, length, decimals, flags); records: bytes without the mark."""
    desc = b''
    offset = 1
    for name, typ, length, dec, flags in fields:
        desc += struct.pack('<11scIBBB13s', name.encode(), typ.encode(), offset, length & 0xFF,
                            (length >> 8) if typ in 'CV' else dec, flags, b'')
        offset += length
    hl = 32 + len(desc) + 1 + (263 if backlink else 0)
    rl = offset
    prefix = struct.pack('<BBBBIHH16sBBH', version, 124, 5, 17,
                         len(records) if count is None else count,
                         hl if header_len is None else header_len,
                         rl if record_len is None else record_len, b'', 0, ldid, 0)
    body = b''.join(records)
    return prefix + desc + terminator + (b'\0' * 263 if backlink else b'') + body + eof


def rec(mark, *values):
    return mark + b''.join(values)


def main():
    os.makedirs(OUT, exist_ok=True)
    people = [('NAME', 'C', 8, 0, 0), ('AMOUNT', 'N', 7, 2, 0), ('BORN', 'D', 8, 0, 0),
              ('OK', 'L', 1, 0, 0)]
    rows = [rec(b' ', 'Ödön'.encode('cp1250').ljust(8), b'  12.50', b'19700131', b'T'),
            rec(b'*', b'Eva     ', b' -99.99', b'        ', b'?'),
            rec(b' ', b'x       ', b'1,5    ', b'00000000', b'F')]
    seeds = {
        'dbase3.dbf': table(people, rows),
        'dbase3_empty.dbf': table(people, []),
        'dbase3_cp852.dbf': table(people, rows[:1], ldid=0x64),
        'foxpro2_memo.dbf': table([('NOTE', 'M', 10, 0, 0), ('K', 'C', 2, 0, 0)],
                                  [rec(b' ', b'         1', b'ab'),
                                   rec(b' ', b'        99', b'cd')], version=0xF5),
        'vfp_types.dbf': table([('I', 'I', 4, 0, 0), ('Y', 'Y', 8, 4, 0), ('B', 'B', 8, 0, 0),
                                ('T', 'T', 8, 0, 0), ('N', 'N', 5, 0, 2),
                                ('_NullFlags', '0', 1, 0, 5)],
                               [rec(b' ', struct.pack('<i', -7), struct.pack('<q', 123456),
                                    struct.pack('<d', 2.5), struct.pack('<II', 2460000, 3600000),
                                    b'   12', b'\x00'),
                                rec(b' ', struct.pack('<i', 1), struct.pack('<q', 0),
                                    struct.pack('<d', 0), b'\0' * 8, b'     ', b'\x01')],
                               version=0x30, ldid=0x03, backlink=True),
        'vfp_varchar.dbf': table([('V', 'V', 6, 0, 0), ('_NullFlags', '0', 1, 0, 5)],
                                 [rec(b' ', b'ab\0\0\0\x02', b'\x01')], version=0x32,
                                 ldid=0x03, backlink=True),
        'long_char.dbf': table([('LONG', 'C', 300, 0, 0)], [rec(b' ', b'y' * 300)]),
        'zero_width.dbf': table([('Z', 'N', 0, 0, 0), ('C', 'C', 1, 0, 0)],
                                [rec(b' ', b'', b'c')]),
        'bad_truncated.dbf': table(people, rows)[:-40],
        'bad_count.dbf': table(people, rows, count=0x7FFFFFFF),
        'bad_header_len.dbf': table(people, rows, header_len=40),
        'bad_record_len.dbf': table(people, rows, record_len=3),
        'bad_no_terminator.dbf': table(people, [], terminator=b'X'),
        'bad_type.dbf': table([('Q1', 'Z', 3, 0, 0)], [rec(b' ', b'abc')]),
        'bad_values.dbf': table(people, [rec(b' ', b'abc     ', b'1.2.3  ', b'2023AB01', b'X')]),
        'dbase7.dbf': table(people, rows, version=0x04),
        'tiny.dbf': b'\x03\x01',
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
