"""python3 tools/spsa -p NAME,NAME -s STATE.json [options]: see spsa.py or --help."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "match"))

from spsa import main  # noqa: E402

sys.exit(main())
