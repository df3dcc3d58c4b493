#!/bin/sh
# A compiler launcher that parses a source without writing code (-fsyntax-only): the compile
# command's dependency record is written as usual, and the object it names is left empty, so that
# the build tells a parsed file from one to parse again.
object=
previous=
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then object=$argument; fi
  previous=$argument
done
"$@" -fsyntax-only && : > "$object"
