"""Compares the renders in two folders file by file: each pair of 32-bit float WAV files must have
the same format and length, and no sample may differ by more than LIMIT dB below full scale.
Prints one line per file with the largest difference; exits 1 when any pair fails.
Usage: compare_renders.py REFERENCE_FOLDER RENDER_FOLDER LIMIT_DB"""
import array
import math
import pathlib
import struct
import sys


def read_float_wav(path):
    data = path.read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path.name} is not a WAV file")
    channels, rate, samples = None, None, None
    offset = 12
    while offset + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, offset)
        body = data[offset + 8:offset + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            if tag != 3 or bits != 32:
                raise ValueError(f"{path.name} is not 32-bit float")
        elif chunk == b"data":
            samples = array.array("f")
            samples.frombytes(body[:len(body) // 4 * 4])
        offset += 8 + size + (size & 1)
    if channels is None or samples is None:
        raise ValueError(f"{path.name} has no format or no data")
    return channels, rate, samples


def main():
    reference_folder, render_folder, limit = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), float(sys.argv[3])
    references = sorted(reference_folder.glob("*.wav"))
    if not references:
        print(f"FAIL: no renders in {reference_folder}")
        return 1
    failed = 0
    for reference in references:
        render = render_folder / reference.name
        if not render.exists():
            print(f"FAIL {reference.stem}: no render")
            failed += 1
            continue
        expected, actual = read_float_wav(reference), read_float_wav(render)
        if expected[:2] != actual[:2] or len(expected[2]) != len(actual[2]):
            print(f"FAIL {reference.stem}: {actual[0]} channels at {actual[1]} Hz, {len(actual[2])} samples;"
                  f" expected {expected[0]} at {expected[1]} Hz, {len(expected[2])}")
            failed += 1
            continue
        largest = max((abs(a - b) for a, b in zip(expected[2], actual[2])), default=0.0)
        text = "identical" if largest == 0.0 else f"largest difference {20 * math.log10(largest):.1f} dBFS"
        ok = largest == 0.0 or 20 * math.log10(largest) <= limit
        failed += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {reference.stem}: {text}")
    print(f"{len(references) - failed} of {len(references)} renders within {limit:g} dBFS")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
