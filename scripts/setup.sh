#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Idempotent; runs apt-get as root or through sudo.
set -euo pipefail

# The library: compiler, cmake, pkg-config, FreeType, fontconfig with a font, libpng, Cairo (PDF
# and SVG). The tests: GoogleTest, and poppler, librsvg and libxml2's tools to read exports back. The benchmarks: Google Benchmark. The application and the real-window tests: X11
# with XFixes, Xvfb and xdotool. CI's fuzz run: clang with its fuzzer runtime.
packages=(
  build-essential cmake pkg-config
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev libcairo2-dev
  libgtest-dev libbenchmark-dev poppler-utils librsvg2-bin libxml2-utils
  libx11-dev libxfixes-dev xvfb xdotool
  libgtk-4-dev
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
