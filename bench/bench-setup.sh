# Sourced by the benchmark scripts that measure bundles against the reference plug-in; needs $build.
#   bench_bundles <script> [<bundle>..]  sets `bundles` to the given bundles, else the product's
#   bench_data                            sets `data` to a private program-data folder with the built engine
#                                         and the factory presets, removed at exit; the product's welcome
#                                         (shown at a user's very first editor open) already answered
product="$build/zelk/TESSARIN-Q.vst3"
reference="$build/bench/reference-plugin/velquin_reference_artefacts/Release/VST3/VelquinReference.vst3"

bench_bundles() {
  local script="$1"
  shift
  bundles=("$@")
  if [ ${#bundles[@]} -eq 0 ]; then
    if [ ! -d "$product" ]; then
      echo "$script: no product bundle at $product; name the bundles to measure" >&2
      exit 2
    fi
    bundles=("$product")
  fi
}

bench_data() {
  data="$(mktemp -d)"
  trap 'rm -rf "$data"' EXIT
  mkdir -p "$data/Velquin/Engines" "$data/Velquin/Presets"
  cp "$build/engines/TessarinQEngine.so" "$data/Velquin/Engines/"
  cp -r "$build/tools/make-factory-presets/presets/." "$data/Velquin/Presets/"
  # Left unanswered, the welcome stays open in every later editor of the process, an in-editor popup drawn
  # through OpenGL: the figures would be those of that popup, not of the editor a user opens every day.
  mkdir -p "$data/Velquin/TESSARIN-Q/tmp"
  echo '<rootnode><gui name="StartTutoOnLaunch" value="0"/></rootnode>' > "$data/Velquin/TESSARIN-Q/tmp/plugin.pref.xml"
}
