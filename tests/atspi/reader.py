#!/usr/bin/python3
"""Starts the Orca screen reader in the private session of the AT-SPI road:
its own settings folder, no speech synthesiser (what it would say goes to
its debug log as "SPEECH OUTPUT" lines), and that log.

What /usr/bin/orca does, less its look for other Orcas of the same user
(which it would refuse to run beside, or end with --replace): a road run
elsewhere on the machine is none of ours.

Usage: reader.py --prefs DIR --log FILE"""

import argparse
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefs", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()

    from orca import debug, settings
    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    # Line by line, so the road reads each line as it is written.
    debug.debugFile = open(args.log, "w", buffering=1, encoding="utf-8")

    # No synthesiser: the speech layer then only logs what it is given.
    settings.speechServerFactory = None
    settings.speechFactoryModules = []

    from orca import orca
    manager = orca.getSettingsManager()
    if not manager:
        print("no settings manager")
        return 1
    manager.activate(args.prefs, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
