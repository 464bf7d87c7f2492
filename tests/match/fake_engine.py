#!/usr/bin/env python3
"""A scripted engine for the match runner's tests. Each argument is what it does on
its next turn: "x,y" plays there, "sleep:MS:x,y" waits MS ms first, "mate:x,y"
reports a proven win first, "crash" exits, "hang" never answers, "garbage" answers
nonsense, "rule:N:x,y" plays there only when the last INFO RULE was N (nonsense
otherwise); past the script it plays the first empty square of its own board. Like
an engine that plays only Renju, it answers an INFO RULE other than 4 with an ERROR
line (and still notes the value for rule:N)."""
import sys
import time


def main(script):
    width = height = 15
    taken = set()
    turn = 0
    rule = None

    def answer():
        nonlocal turn
        action = script[turn] if turn < len(script) else "free"
        turn += 1
        if action == "crash":
            sys.exit(3)
        if action == "hang":
            time.sleep(3600)
        if action.startswith("rule:"):
            _, wanted, action = action.split(":", 2)
            if wanted != rule:
                return "I play another game"
        if action == "garbage":
            return "I resign"
        if action.startswith("mate:"):
            action = action.split(":", 1)[1]
            print("MESSAGE depth 3-3 ev +M3 n 10 tm 1 pv X%s" % action)
        if action.startswith("sleep:"):
            _, ms, action = action.split(":", 2)
            time.sleep(int(ms) / 1000.0)
        if action == "free":
            action = next("%d,%d" % (x, y) for y in range(height) for x in range(width) if (x, y) not in taken)
        x, y = (int(v) for v in action.split(","))
        taken.add((x, y))
        return action

    lines = iter(sys.stdin.readline, "")
    for line in lines:
        words = line.strip().upper().split(" ", 1)
        command, rest = words[0], words[1] if len(words) > 1 else ""
        if command == "START":
            width = height = int(rest)
            taken.clear()
            print("OK")
        elif command == "RECTSTART":
            width, height = (int(v) for v in rest.split(","))
            taken.clear()
            print("OK")
        elif command == "BEGIN":
            print(answer())
        elif command == "TURN":
            taken.add(tuple(int(v) for v in rest.split(",")))
            print("MESSAGE thinking")
            print(answer())
        elif command == "BOARD":
            for stone in lines:
                if stone.strip().upper() == "DONE":
                    break
                x, y, _ = (int(v) for v in stone.split(","))
                taken.add((x, y))
            print(answer())
        elif command == "ABOUT":
            print('name="fake", version="1"')
        elif command == "END":
            return
        elif command == "INFO":
            if rest.startswith("RULE "):
                rule = rest.split()[1]
                if rule != "4":
                    print("ERROR only Renju is played here")
        else:
            print("UNKNOWN " + command)
        sys.stdout.flush()


if __name__ == "__main__":
    main(sys.argv[1:])
