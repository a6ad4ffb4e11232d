#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Idempotent; runs apt-get as root or through sudo.
set -euo pipefail

# The library: compiler, cmake, pkg-config, FreeType, fontconfig with a font, libpng, Cairo (PDF
# and SVG). The tests: GoogleTest, and poppler, librsvg and libxml2's tools to read exports back. The benchmarks: Google Benchmark. The application and the real-window tests: X11
# with XFixes, Xvfb and xdotool. The toolkits' widgets and their tests: Qt 6 Widgets and GTK 4.
# CI's fuzz run: clang with its fuzzer runtime. Series read from a column database: libcurl, and the
# server and client its tests start privately (never as a system service).
packages=(
  build-essential cmake pkg-config
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev libcairo2-dev
  libgtest-dev libbenchmark-dev poppler-utils librsvg2-bin libxml2-utils
  libx11-dev libxfixes-dev xvfb xdotool
  qt6-base-dev libgtk-4-dev
  clang libclang-rt-dev
  libcurl4-openssl-dev clickhouse-server clickhouse-client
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
