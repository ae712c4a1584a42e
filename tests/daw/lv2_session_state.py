#!/usr/bin/env python3
"""Prints one parameter's value from the state an Ardour session snapshot holds for the LV2
plug-in: the snapshot names the plug-in's state folder, whose state.ttl carries JUCE's state string.
Usage: lv2_session_state.py SNAPSHOT.ardour PARAMETER_ID"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from decode_state import decode_memory_block  # noqa: E402


def main():
    snapshot, parameter = sys.argv[1], sys.argv[2]
    session = ElementTree.parse(snapshot).getroot()
    processor = next((p for p in session.iter("Processor") if p.get("type") == "lv2"), None)
    if processor is None:
        sys.exit("the snapshot holds no LV2 plug-in")
    folder = processor.find("lv2").get("state-dir")
    state_file = os.path.join(os.path.dirname(snapshot), "plugins", processor.get("id"), folder, "state.ttl")
    match = re.search(r'StateString> "([^"]+)"', open(state_file, encoding="utf-8").read())
    if match is None:
        sys.exit(f"no state string in {state_file}")
    data = decode_memory_block(match.group(1))
    magic, length = struct.unpack_from("<II", data)
    if magic != 0x21324356:
        sys.exit("the state string is not a binary XML state")
    xml = ElementTree.fromstring(data[8 : 8 + length].rstrip(b"\0").decode("utf-8"))
    value = next((p.get("value") for p in xml.iter("PARAM") if p.get("id") == parameter), None)
    if value is None:
        sys.exit(f"the state has no parameter {parameter}")
    print(value)


main()
