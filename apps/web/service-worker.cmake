# Writes the site's service worker from its template, with the build's id:
#   cmake -DSITE=DIR -DTEMPLATE=FILE -DFILES=NAME,NAME,... -P service-worker.cmake
# Each of FILES, in DIR, goes into the worker with its SHA-256, which the
# worker checks as it caches the file; the id is a hash of those and of the
# template, so that any change to the site is a new build, and the same
# files are always the same build.
string(REPLACE "," ";" files "${FILES}")
file(SHA256 ${TEMPLATE} digests)
set(SITE_FILES "{")
set(separator "")
foreach(name IN LISTS files)
    file(SHA256 ${SITE}/${name} digest)
    string(APPEND digests " ${name} ${digest}")
    string(APPEND SITE_FILES "${separator}\n    \"${name}\": \"${digest}\"")
    set(separator ",")
endforeach()
string(APPEND SITE_FILES "\n}")
string(SHA256 BUILD_ID "${digests}")
string(SUBSTRING ${BUILD_ID} 0 16 BUILD_ID)
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
