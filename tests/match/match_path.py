"""Puts tools/match on the import path of the tests."""
import os
import sys

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MATCH_DIR = os.path.join(SOURCE_DIR, "tools", "match")
FAKE_ENGINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_engine.py")
if MATCH_DIR not in sys.path:
    sys.path.insert(0, MATCH_DIR)
