#!/usr/bin/env bash
# Sets up, builds, installs the plug-ins for this user (~/.vst3, ~/.lv2) and
# renders a short demo through the engine with the command-line renderer,
# and paints the editor to a picture.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VANTREL_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" Vantrel_VST3 Vantrel_LV2 Vantrel_Standalone vantrel-render vantrel-testsignal vantrel-bench vantrel-snapshot

artefacts="$build/Vantrel_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Vantrel.vst3" "$HOME/.lv2/Vantrel.lv2"
cp -R "$artefacts/VST3/Vantrel.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Vantrel.lv2" "$HOME/.lv2/"

demo="$root/out/demo"
mkdir -p "$demo"
"$build/vantrel-testsignal" "$demo/drums.wav" --seconds 8 >/dev/null
"$build/vantrel-render" "$demo/drums.wav" "$demo/vantrel-default.wav"
"$build/vantrel-snapshot" "$demo/editor.png" --wave 2 >/dev/null

echo
echo "VST3 plug-in:   $HOME/.vst3/Vantrel.vst3"
echo "LV2 plug-in:    $HOME/.lv2/Vantrel.lv2"
echo "Standalone app: $artefacts/Standalone/Vantrel"
echo "Demo input:     $demo/drums.wav"
echo "Demo render:    $demo/vantrel-default.wav"
echo "Editor picture: $demo/editor.png"
echo "Renderer:       $build/vantrel-render --help"
