"""python3 tools/match -a ENGINE_A -b ENGINE_B [options]: see cli.py or --help."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cli import main  # noqa: E402

sys.exit(main())
