#!/usr/bin/env python3
"""Prints one control's value from the face's view state, as the web view keeps it in local storage.

  view_state.py FOLDER CONTROL     FOLDER holds the web view's data, searched for its local storage
"""
import glob
import json
import sqlite3
import sys

KEY = "marivelt-live-state-v1"


def main():
    folder, control = sys.argv[1], sys.argv[2]
    for path in glob.glob(folder + "/**/*.localstorage", recursive=True):
        connection = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
        row = connection.execute("SELECT value FROM ItemTable WHERE key = ?", (KEY,)).fetchone()
        connection.close()
        if row:
            text = row[0].decode("utf-16-le") if isinstance(row[0], bytes) else row[0]
            print(json.loads(text)["values"][control])
            return
    raise SystemExit("no stored view state under " + folder)


if __name__ == "__main__":
    main()
