#!/bin/sh
# Signs a release of the launcher and the game program for the updater: writes beside the package
# "<package>.manifest" (its version, name, size and SHA-256) and "<package>.manifest.sig" (the
# manifest's Ed25519 signature); publish all three under "v<version>/" of the releases' folder.
#
#   signRelease.sh KEY.pem VERSION PACKAGE.zip   signs (the key: openssl genpkey -algorithm ed25519)
#   signRelease.sh --public-key KEY.pem          prints the public key for ZEMBRA_RELEASE_PUBLIC_KEY
#
# The private key stays with whoever publishes releases, never in the repository.
set -eu
if [ "$#" -eq 2 ] && [ "$1" = "--public-key" ]; then
    openssl pkey -in "$2" -pubout -outform DER | tail -c 32 | od -An -tx1 -v | tr -d ' \n'
    echo
    exit 0
fi
if [ "$#" -ne 3 ]; then
    echo "usage: $0 KEY.pem VERSION PACKAGE.zip | $0 --public-key KEY.pem" >&2
    exit 2
fi
key=$1
version=$2
package=$3
manifest=$package.manifest
printf 'OrvaneNewlume release manifest 1\nversion %s\npackage %s\nsize %s\nsha256 %s\n' "$version" \
    "$(basename "$package")" "$(stat -c %s "$package")" "$(sha256sum "$package" | cut -d ' ' -f 1)" > "$manifest"
openssl pkeyutl -sign -rawin -inkey "$key" -in "$manifest" -out "$manifest.sig"
