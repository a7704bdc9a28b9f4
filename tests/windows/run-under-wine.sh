#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows test program under wine on a virtual X display (wine's DDE needs
# one); wineserver --wait keeps the display up until every wine process has ended.
# The program's exit status is the script's.
exec xvfb-run -a sh -c 'wine "$1"; rc=$?; wineserver --wait; exit $rc' sh "$1"
