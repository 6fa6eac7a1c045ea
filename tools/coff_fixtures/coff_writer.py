"""A small writer of COFF object files in the Unix System V layout, for test fixtures.

Written from the published layout, not from the debugger's reader:

  file header      20 bytes: u16 magic, u16 section count, i32 time stamp, u32 symbol table
                   offset, u32 symbol count, u16 optional header size, u16 flags
  optional header  28 bytes (the a.out header: magic, version, text/data/bss sizes, entry,
                   text and data start)
  section header   40 bytes: char name[8], u32 physical address, u32 virtual address, u32 size,
                   u32 raw data offset, u32 relocation offset, u32 line-number offset,
                   u16 relocation count, u16 line-number count, u32 flags
  line number      6 bytes: u32 symbol index (line 0) or address, u16 line
  symbol           18 bytes: char name[8] (or u32 0 and u32 string-table offset), u32 value,
                   i16 section number, u16 type, u8 storage class, u8 auxiliary count
  auxiliary entry  18 bytes, one of several forms (see the aux_* helpers)
  string table     u32 size (including these 4 bytes), then NUL-terminated names

Everything is little-endian. The file is laid out as header, optional header, section headers,
raw data, line numbers, symbols, string table.
"""

import struct

# Storage classes.
C_AUTO, C_EXT, C_STAT, C_REG, C_LABEL = 1, 2, 3, 4, 6
C_MOS, C_ARG, C_STRTAG, C_MOU, C_UNTAG, C_TPDEF = 8, 9, 10, 11, 12, 13
C_ENTAG, C_MOE, C_REGPARM, C_FIELD = 15, 16, 17, 18
C_BLOCK, C_FCN, C_EOS, C_FILE = 100, 101, 102, 103

# Base types and derivations.
T_NULL, T_ARG, T_CHAR, T_SHORT, T_INT, T_LONG, T_FLOAT, T_DOUBLE = range(8)
T_STRUCT, T_UNION, T_ENUM, T_MOE, T_UCHAR, T_USHORT, T_UINT, T_ULONG = range(8, 16)
DT_PTR, DT_FCN, DT_ARY = 1, 2, 3


def derived(base, *derivations):
    """A type word: `derivations` from the outermost (what the symbol is) inwards."""
    word = base
    for k, d in enumerate(derivations):
        word |= d << (4 + 2 * k)
    return word


def aux_tag(tagndx=0, size=0, lnno=0, endndx=0, dimensions=()):
    """The symbol form: tag index, line or size, and the function/array union."""
    dims = list(dimensions) + [0] * (4 - len(dimensions))
    if dimensions:
        tail = struct.pack("<4H", *dims)
    else:
        tail = struct.pack("<II", 0, endndx)
    return struct.pack("<IHH", tagndx, lnno, size) + tail + b"\0\0"


def aux_function(tagndx, fsize, lnnoptr, endndx):
    return struct.pack("<IIII", tagndx, fsize, lnnoptr, endndx) + b"\0\0"


def aux_file(name):
    data = name.encode()[:14]
    return data + b"\0" * (18 - len(data))


class Symbol:
    def __init__(self, name, value, section, type_word, storage_class, aux=()):
        self.name = name
        self.value = value
        self.section = section
        self.type = type_word
        self.storage_class = storage_class
        self.aux = list(aux)


class CoffFile:
    def __init__(self):
        self.sections = []  # [name, paddr, vaddr, data, lines]
        self.symbols = []
        # Functions whose auxiliary entry points at their first line entry: symbol index ->
        # (section index, line entry index).
        self.line_pointers = {}
        self.long_file_names = {}

    def add_section(self, name, address, data, physical=None):
        self.sections.append([name, address if physical is None else physical, address,
                              bytes(data), []])
        return len(self.sections)  # section numbers start at 1

    def add(self, name, value, section, type_word, storage_class, aux=()):
        """Adds a symbol; returns its index in the table."""
        index = self.next_index()
        self.symbols.append(Symbol(name, value, section, type_word, storage_class, aux))
        return index

    def symbol_at(self, index):
        for i, s in self.symbol_entries():
            if i == index:
                return s
        raise KeyError(index)

    def set_end_index(self, index, endndx):
        """The auxiliary end index of a .bf or .bb entry (the entry after its end)."""
        s = self.symbol_at(index)
        aux = bytearray(s.aux[0])
        struct.pack_into("<I", aux, 12, endndx)
        s.aux[0] = bytes(aux)

    def next_index(self):
        return sum(1 + len(s.aux) for s in self.symbols)

    def add_lines(self, section, function_index, entries):
        """A function's line entries: (address, line relative to its first line) pairs, after
        the entry that names the function. The function's auxiliary line pointer is set at
        build time."""
        lines = self.sections[section - 1][4]
        self.line_pointers[function_index] = (section - 1, len(lines))
        lines.append((function_index, 0))
        lines.extend(entries)

    def build(self, magic=0x14C, optional_header_bytes=28):
        header_end = 20 + optional_header_bytes + 40 * len(self.sections)
        offset = header_end
        data_offsets = []
        for s in self.sections:
            data_offsets.append(offset if s[3] else 0)
            offset += len(s[3])
        line_offsets = []
        for s in self.sections:
            line_offsets.append(offset if s[4] else 0)
            offset += 6 * len(s[4])
        symbol_table = offset

        strings = bytearray()

        def string_offset(name):
            at = 4 + len(strings)
            strings.extend(name.encode() + b"\0")
            return at

        table = bytearray()
        for index, s in self.symbol_entries():
            encoded = s.name.encode()
            if len(encoded) > 8:
                name = struct.pack("<II", 0, string_offset(s.name))
            else:
                name = encoded + b"\0" * (8 - len(encoded))
            table += name + struct.pack("<IhHBB", s.value & 0xFFFFFFFF, s.section, s.type,
                                        s.storage_class, len(s.aux))
            for k, aux in enumerate(s.aux):
                aux = bytearray(aux)
                if k == 0 and index in self.line_pointers:
                    section, entry = self.line_pointers[index]
                    struct.pack_into("<I", aux, 8, line_offsets[section] + 6 * entry)
                if k == 0 and s.storage_class == C_FILE and index in self.long_file_names:
                    aux[0:18] = struct.pack("<II", 0, string_offset(self.long_file_names[index])) \
                        + b"\0" * 10
                table += aux
        count = len(table) // 18

        out = bytearray()
        out += struct.pack("<HHiIIHH", magic, len(self.sections), 0, symbol_table, count,
                           optional_header_bytes, 0)
        if optional_header_bytes:
            opt = struct.pack("<HHIIIIII", 0x10B, 0, 0, 0, 0, 0, 0, 0)
            out += opt[:optional_header_bytes] + b"\0" * max(0, optional_header_bytes - 28)
        for i, s in enumerate(self.sections):
            name = s[0].encode()[:8]
            out += name + b"\0" * (8 - len(name))
            out += struct.pack("<IIIIIIHHI", s[1], s[2], len(s[3]), data_offsets[i], 0,
                               line_offsets[i], 0, len(s[4]), 0x20)
        for s in self.sections:
            out += s[3]
        for s in self.sections:
            for address, line in s[4]:
                out += struct.pack("<IH", address, line)
        assert len(out) == symbol_table
        out += table
        out += struct.pack("<I", 4 + len(strings)) + strings
        return bytes(out)

    def symbol_entries(self):
        index = 0
        for s in self.symbols:
            yield index, s
            index += 1 + len(s.aux)
