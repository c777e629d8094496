# The build folder of scripts/build.sh and the commands that use its programs:
# NOLU_BUILD_DIR, else build-release/ for a release build (NOLU_RELEASE=1), else build/.
if [ -n "${NOLU_BUILD_DIR:-}" ]; then
  build_dir=$NOLU_BUILD_DIR
elif [ -n "${NOLU_RELEASE:-}" ]; then
  build_dir=$root/build-release
else
  build_dir=$root/build
fi
