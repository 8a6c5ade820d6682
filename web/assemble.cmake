# Copies the web page's files into SITE and writes its service worker, which names them all with
# their SHA-256 and carries a version made from their contents (a changed file makes browsers fetch
# the page anew). Run by web/CMakeLists.txt.
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE}/fonts)
file(GLOB page_files ${PAGE_DIR}/*)
file(COPY ${page_files} DESTINATION ${SITE})
get_filename_component(player_dir ${PLAYER} DIRECTORY)
get_filename_component(player_name ${PLAYER} NAME_WE)
file(COPY ${player_dir}/${player_name}.js ${player_dir}/${player_name}.wasm DESTINATION ${SITE})
# The archive reader: its wasm gzip-compressed for the way, as the face (its worker unpacks it).
get_filename_component(reader_dir ${ARCHIVE_READER} DIRECTORY)
get_filename_component(reader_name ${ARCHIVE_READER} NAME_WE)
file(COPY ${reader_dir}/${reader_name}.js DESTINATION ${SITE})
execute_process(COMMAND gzip -9 -n -c ${reader_dir}/${reader_name}.wasm OUTPUT_FILE ${SITE}/${reader_name}.wasm.gz
                COMMAND_ERROR_IS_FATAL ANY)
# The face unmodified, gzip-compressed for the way (the page unpacks it); page-facts.js tells the
# page where it is and where the player wants it.
get_filename_component(face_name ${VESTREL_WEB_FACE} NAME)
set(FACE_URL fonts/${face_name}.gz)
execute_process(COMMAND gzip -9 -n -c ${VESTREL_WEB_FACE} OUTPUT_FILE ${SITE}/${FACE_URL} COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PAGE_DIR}/../page-facts.js.in ${SITE}/page-facts.js @ONLY)
file(COPY_FILE ${FACE_LICENCE} ${SITE}/fonts/IPA_Font_License.txt)
file(COPY_FILE ${SOURCE_DIR}/packaging/vestrel.png ${SITE}/vestrel.png)
file(COPY_FILE ${SOURCE_DIR}/LICENSE ${SITE}/LICENSE.txt)
# The words that work without the page's modules (index.html's fallback messages, the manifests),
# from the page's table of words.
execute_process(COMMAND ${NODE} ${PAGE_DIR}/../localise.mjs ${SITE} COMMAND_ERROR_IS_FATAL ANY)
# The sample story as the zip an author would publish: dat/ at its top.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${SITE}/sample.zip --format=zip --mtime=2000-01-01 dat
                WORKING_DIRECTORY ${SOURCE_DIR}/sample COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE site_files RELATIVE ${SITE} ${SITE}/*)
list(SORT site_files)
set(VESTREL_SITE_FILES "")
set(contents "")
foreach(name ${site_files})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND contents "${name} ${hash}\n")
  string(APPEND VESTREL_SITE_FILES "  './${name}': '${hash}',\n")
endforeach()
string(SHA256 contents_hash "${contents}")
string(SUBSTRING ${contents_hash} 0 16 VESTREL_SITE_VERSION)
set(VESTREL_SITE_VERSION "${VERSION}-${VESTREL_SITE_VERSION}")
configure_file(${PAGE_DIR}/../sw.js.in ${SITE}/sw.js @ONLY)
