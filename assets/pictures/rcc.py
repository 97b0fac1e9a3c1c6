"""Reader for Qt binary resource files (.rcc): lists and extracts entries.

Layout: a header ("qres", format version, then the offsets of the tree, data and
names sections, all 32-bit big-endian), a tree of fixed-size nodes starting at
the root, a names section (UTF-16 names with length and hash) and a data section
(length-prefixed payloads, optionally zlib-compressed with a 4-byte size prefix).
"""
import struct
import zlib

FLAG_COMPRESSED = 0x01
FLAG_DIRECTORY = 0x02
FLAG_COMPRESSED_ZSTD = 0x04


class ResourceFile:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.blob = f.read()
        if self.blob[:4] != b"qres":
            raise ValueError(f"{path}: not a Qt resource file")
        self.version, self.tree, self.data, self.names = struct.unpack_from(">IIII", self.blob, 4)
        if self.version not in (1, 2, 3):
            raise ValueError(f"{path}: unsupported resource format version {self.version}")
        self.node_size = 14 if self.version == 1 else 22

    def _u16(self, offset):
        return struct.unpack_from(">H", self.blob, offset)[0]

    def _u32(self, offset):
        return struct.unpack_from(">I", self.blob, offset)[0]

    def _node_name(self, node):
        name_offset = self.names + self._u32(self.tree + node * self.node_size)
        length = self._u16(name_offset)
        return self.blob[name_offset + 6:name_offset + 6 + 2 * length].decode("utf-16-be")

    def _node_flags(self, node):
        return self._u16(self.tree + node * self.node_size + 4)

    def _children(self, node):
        base = self.tree + node * self.node_size
        count, first = struct.unpack_from(">II", self.blob, base + 6)
        return range(first, first + count)

    def _payload(self, node):
        base = self.tree + node * self.node_size
        flags = self._node_flags(node)
        offset = self.data + self._u32(base + 10)
        size = self._u32(offset)
        raw = self.blob[offset + 4:offset + 4 + size]
        if flags & FLAG_COMPRESSED_ZSTD:
            raise ValueError("zstd-compressed resource entries are not supported")
        if flags & FLAG_COMPRESSED:
            return zlib.decompress(raw[4:])
        return raw

    def walk(self):
        """Yields (path, node) for every file entry."""
        stack = [(0, "")]
        while stack:
            node, prefix = stack.pop()
            for child in self._children(node):
                path = prefix + self._node_name(child)
                if self._node_flags(child) & FLAG_DIRECTORY:
                    stack.append((child, path + "/"))
                else:
                    yield path, child

    def read_many(self, wanted_paths):
        """Returns {path: bytes} for each wanted path; raises KeyError on a missing one."""
        wanted = set(wanted_paths)
        found = {path: self._payload(node) for path, node in self.walk() if path in wanted}
        missing = wanted - found.keys()
        if missing:
            raise KeyError(", ".join(sorted(missing)))
        return found
