"""Puts tools/spsa and tools/match on the import path of the tests."""
import os
import sys

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
for tool in ("match", "spsa"):
    path = os.path.join(SOURCE_DIR, "tools", tool)
    if path not in sys.path:
        sys.path.insert(0, path)
