# Fills the knob manifest's "files" member with each layer's byte count and SHA-256 digest.
# Run with -DFOLDER=<the knob's folder> -P RecordLayerDigests.cmake
cmake_minimum_required(VERSION 3.22)
file(READ "${FOLDER}/manifest.json" manifest)
string(JSON count LENGTH "${manifest}" files)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON name MEMBER "${manifest}" files ${i})
    file(SIZE "${FOLDER}/${name}" bytes)
    file(SHA256 "${FOLDER}/${name}" digest)
    string(JSON manifest SET "${manifest}" files "${name}" "{\"bytes\": ${bytes}, \"sha256\": \"${digest}\"}")
endforeach()
file(WRITE "${FOLDER}/manifest.json" "${manifest}\n")
