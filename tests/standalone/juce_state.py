#!/usr/bin/env python3
"""Reads and edits the plug-in state that the standalone program keeps in its settings file.

  juce_state.py show SETTINGS               prints the state's XML
  juce_state.py edit SETTINGS PRESET ID=VALUE...   rewrites the state with a program index and values
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
MAGIC = 0x21324356


def decode_memory_block(text):
    """The framework's own base64: "<size>.<chars>", six bits per char, least significant first."""
    size_text, _, chars = text.partition(".")
    size = int(size_text)
    value = 0
    for i, char in enumerate(chars):
        value |= ALPHABET.index(char) << (6 * i)
    return (value & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def encode_memory_block(data):
    # Three bytes make four chars exactly, so the block is encoded a piece at a time.
    chars = []
    for start in range(0, len(data), 3):
        value = int.from_bytes(data[start:start + 3], "little")
        chars.extend(ALPHABET[(value >> (6 * i)) & 63] for i in range(4))
    count = len(data) * 8 // 6 + 1
    return str(len(data)) + "." + "".join(chars + [ALPHABET[0]] * count)[:count]


def state_xml(block):
    magic, length = struct.unpack_from("<II", block)
    if magic != MAGIC:
        raise SystemExit("not a state block")
    return block[8:8 + length].decode("utf-8")


def state_block(xml_text):
    body = xml_text.encode("utf-8")
    return struct.pack("<II", MAGIC, len(body)) + body + b"\0"


def filter_state(settings):
    tree = ElementTree.parse(settings)
    for value in tree.getroot().iter("VALUE"):
        if value.get("name") == "filterState":
            return tree, value
    raise SystemExit("no filterState in " + settings)


def main():
    command, settings = sys.argv[1], sys.argv[2]
    tree, entry = filter_state(settings)
    root = ElementTree.fromstring(state_xml(decode_memory_block(entry.get("val"))))
    if command == "show":
        print(ElementTree.tostring(root, encoding="unicode"))
        return
    root.set("preset", sys.argv[3])
    for assignment in sys.argv[4:]:
        wanted, value = assignment.split("=")
        for param in root.iter("PARAM"):
            if param.get("id") == wanted:
                param.set("value", value)
    text = '<?xml version="1.0" encoding="UTF-8"?> ' + ElementTree.tostring(root, encoding="unicode")
    entry.set("val", encode_memory_block(state_block(text)))
    tree.write(settings, encoding="UTF-8", xml_declaration=True)


if __name__ == "__main__":
    main()
