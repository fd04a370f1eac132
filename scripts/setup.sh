#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test, and
# the music font (share/fonts/bravura/, from the npm registry). Quick when
# everything is already there: apt and npm are only asked when something is
# missing. With --dev it also installs the fuzzing and benchmark tools and
# mmdebstrap for scripts/checkpackage.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# The SMuFL reference font and its metadata, pinned by version and content.
font_package="@vexflow-fonts/bravura@1.0.2"
font_dir="$here/../share/fonts/bravura"
font_files=(
  "dca2d90c88437a701b1c2e71fa54e76f9fa41d7deee935d74dc871ea66ecfdd2  bravura.otf"
  "5c18a034a857c69be2720fe0cab655a17df934556b51925690789d5530c9881c  metadata.json"
  "eaf7e8faffbe4e404fc19e625c89cef03992dc736051ae7e2fefe205cd6c93db  LICENSE.txt"
)
font_present() {
  [[ -d "$font_dir" ]] && (cd "$font_dir" && printf '%s\n' "${font_files[@]}" | sha256sum -c --status 2>/dev/null)
}

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libqt6printsupport6 qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  librtmidi-dev libasound2-dev libjack-jackd2-dev jackd2
  libfluidsynth-dev libsndfile1-dev timgm6mb-soundfont fluidsynth fonts-liberation2
  libfreetype-dev libfontconfig-dev zlib1g-dev poppler-utils
  xvfb xauth python3 python3-mido
  librsvg2-bin desktop-file-utils appstream shared-mime-info
)
if [[ "${1:-}" == "--dev" ]]; then
  packages+=(clang libclang-rt-14-dev libsmf-dev hyperfine imagemagick mmdebstrap sox sndfile-programs)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ! font_present && ! command -v npm > /dev/null; then
  missing+=(npm)
fi

# As root apt-get runs directly; otherwise through sudo, keeping the
# non-interactive front end (jackd2 would otherwise ask about real-time use).
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [[ $(id -u) -ne 0 ]]; then
  as_root=(sudo DEBIAN_FRONTEND=noninteractive)
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! font_present; then
  echo "setup: fetching $font_package"
  unpack=$(mktemp -d)
  trap 'rm -rf "$unpack"' EXIT
  tarball=$(cd "$unpack" && npm pack --silent "$font_package" | tail -1)
  tar -xzf "$unpack/$tarball" -C "$unpack"
  (cd "$unpack/package" && printf '%s\n' "${font_files[@]}" | sha256sum -c --quiet)
  mkdir -p "$font_dir"
  for entry in "${font_files[@]}"; do
    cp "$unpack/package/${entry##* }" "$font_dir/"
  done
fi
