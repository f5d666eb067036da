#!/usr/bin/env python3
"""Prints the target path a Windows shell link (.lnk) file points at.

The path is the one the link keeps for the local volume (its link info);
a link without one is an error, since the installer's shortcut must name
the installed program's file, not only a shell item.
"""
import struct
import sys

HAS_ID_LIST = 0x1
HAS_LINK_INFO = 0x2
VOLUME_AND_LOCAL_PATH = 0x1


def target(data: bytes) -> str:
    header_size, = struct.unpack_from("<I", data, 0)
    if header_size != 0x4C or len(data) < header_size:
        raise ValueError("not a shell link")
    flags, = struct.unpack_from("<I", data, 0x14)
    at = header_size
    if flags & HAS_ID_LIST:
        id_list_size, = struct.unpack_from("<H", data, at)
        at += 2 + id_list_size
    if not flags & HAS_LINK_INFO:
        raise ValueError("the link keeps no path, only a shell item")
    (size, info_header_size, info_flags, _volume, local_base, _network,
     suffix) = struct.unpack_from("<7I", data, at)
    if at + size > len(data) or not info_flags & VOLUME_AND_LOCAL_PATH:
        raise ValueError("the link keeps no local path")

    def ansi(offset: int) -> str:
        start = at + offset
        return data[start:data.index(b"\0", start)].decode("latin-1")

    def wide(offset: int) -> str:
        start = at + offset
        end = start
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[start:end].decode("utf-16-le")

    if info_header_size >= 0x24:
        local_unicode, suffix_unicode = struct.unpack_from("<2I", data, at + 0x1C)
        return wide(local_unicode) + wide(suffix_unicode)
    return ansi(local_base) + ansi(suffix)


def main() -> int:
    try:
        with open(sys.argv[1], "rb") as link:
            print(target(link.read()))
    except (OSError, ValueError, struct.error, IndexError) as error:
        print(f"shell_link_target: {sys.argv[1]}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
