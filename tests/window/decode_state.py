#!/usr/bin/env python3
"""Prints, as JSON, the parameters and the root properties of the plug-in state a standalone app
saved in its settings file ("filterState": JUCE's length-prefixed base64 of the binary XML)."""
import json
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode_memory_block(text):
    size, _, chars = text.partition(".")
    size = int(size)
    data = bytearray(size)
    for i, char in enumerate(chars):
        value = ALPHABET.index(char)
        # Six bits per character, least significant first, packed from the first byte's low bit.
        for bit in range(6):
            position = i * 6 + bit
            if position >= size * 8:
                break
            if value >> bit & 1:
                data[position >> 3] |= 1 << (position & 7)
    return bytes(data)


def main():
    settings = ElementTree.parse(sys.argv[1]).getroot()
    blob = next(v.get("val") for v in settings.iter("VALUE") if v.get("name") == "filterState")
    data = decode_memory_block(blob)
    magic, length = struct.unpack_from("<II", data)
    if magic != 0x21324356:
        sys.exit("not a binary XML state")
    xml = ElementTree.fromstring(data[8 : 8 + length].rstrip(b"\0").decode("utf-8"))
    values = {}
    for element in xml.iter():
        if element.tag == "VELOR_STATE":
            values.update({k: v for k, v in element.attrib.items()})
            for child in element:
                if child.tag == "PARAM" and re.match(r"^\w+$", child.get("id", "")):
                    values[child.get("id")] = float(child.get("value"))
            break
    print(json.dumps(values))


if __name__ == "__main__":
    main()
