# Copies the web page's files into SITE and writes its service worker, which names them all with
# their SHA-256 and carries a version made from their contents (a changed file makes browsers fetch
# the page anew). Run by web/CMakeLists.txt.
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE}/fonts)
file(GLOB page_files ${PAGE_DIR}/*)
file(COPY ${page_files} DESTINATION ${SITE})

# Gzip-compressed for the way (the page unpacks them): a server that compresses nothing sends a
# quarter to a half of the bytes. The SHA-256 of each one's content is kept for the service worker,
# which also takes the content from a server that sends the file with Content-Encoding: gzip.
function(write_gzipped from to)
  execute_process(COMMAND gzip -9 -n -c ${from} OUTPUT_FILE ${to} COMMAND_ERROR_IS_FATAL ANY)
  file(SHA256 ${from} content_hash)
  file(RELATIVE_PATH name ${SITE} ${to})
  set_property(GLOBAL PROPERTY "content_hash_${name}" ${content_hash})
endfunction()

get_filename_component(player_dir ${PLAYER} DIRECTORY)
get_filename_component(player_name ${PLAYER} NAME_WE)
write_gzipped(${player_dir}/${player_name}.js ${SITE}/${player_name}.js.gz)
write_gzipped(${player_dir}/${player_name}.wasm ${SITE}/${player_name}.wasm.gz)
# The archive reader: its script and wasm gzip-compressed (its worker unpacks them).
get_filename_component(reader_dir ${ARCHIVE_READER} DIRECTORY)
get_filename_component(reader_name ${ARCHIVE_READER} NAME_WE)
write_gzipped(${reader_dir}/${reader_name}.js ${SITE}/${reader_name}.js.gz)
write_gzipped(${reader_dir}/${reader_name}.wasm ${SITE}/${reader_name}.wasm.gz)
# The face's pieces and the table that says which piece holds each code's character (face.json, from
# web/cut_face.py); page-facts.js tells the page both, and where the player wants the pieces.
file(READ ${FACE_PIECES}/face.json FACE_TABLE)
string(JSON piece_count LENGTH "${FACE_TABLE}" pieces)
math(EXPR last_piece "${piece_count} - 1")
foreach(i RANGE ${last_piece})
  string(JSON piece GET "${FACE_TABLE}" pieces ${i})
  write_gzipped(${FACE_PIECES}/${piece} ${SITE}/fonts/${piece}.gz)
endforeach()
# The sample story's files, gzip-compressed, for the page's button: it needs no archive reader.
file(GLOB sample_files RELATIVE ${SOURCE_DIR}/sample ${SOURCE_DIR}/sample/dat/*)
list(SORT sample_files)
set(SAMPLE_LIST "")
foreach(name ${sample_files})
  get_filename_component(folder ${SITE}/sample/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  write_gzipped(${SOURCE_DIR}/sample/${name} ${SITE}/sample/${name}.gz)
  string(APPEND SAMPLE_LIST "'${name}', ")
endforeach()
configure_file(${PAGE_DIR}/../page-facts.js.in ${SITE}/page-facts.js @ONLY)
file(COPY_FILE ${FACE_LICENCE} ${SITE}/fonts/IPA_Font_License.txt)
configure_file(${PAGE_DIR}/../face-README.txt.in ${SITE}/fonts/README.txt @ONLY)
file(COPY_FILE ${SOURCE_DIR}/packaging/vestrel.png ${SITE}/vestrel.png)
file(COPY_FILE ${SOURCE_DIR}/LICENSE ${SITE}/LICENSE.txt)
# The words that work without the page's modules (index.html's fallback messages, the manifests),
# from the page's table of words.
execute_process(COMMAND ${NODE} ${PAGE_DIR}/../localise.mjs ${SITE} COMMAND_ERROR_IS_FATAL ANY)
# The sample story also as the zip an author would publish, dat/ at its top (index.html?story=sample.zip).
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${SITE}/sample.zip --format=zip --mtime=2000-01-01 dat
                WORKING_DIRECTORY ${SOURCE_DIR}/sample COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE site_files RELATIVE ${SITE} ${SITE}/*)
list(SORT site_files)
set(VESTREL_SITE_FILES "")
set(contents "")
foreach(name ${site_files})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND contents "${name} ${hash}\n")
  get_property(content_hash GLOBAL PROPERTY "content_hash_${name}")
  if(content_hash)
    string(APPEND VESTREL_SITE_FILES "  './${name}': ['${hash}', '${content_hash}'],\n")
  else()
    string(APPEND VESTREL_SITE_FILES "  './${name}': ['${hash}'],\n")
  endif()
endforeach()
string(SHA256 contents_hash "${contents}")
string(SUBSTRING ${contents_hash} 0 16 VESTREL_SITE_VERSION)
set(VESTREL_SITE_VERSION "${VERSION}-${VESTREL_SITE_VERSION}")
configure_file(${PAGE_DIR}/../sw.js.in ${SITE}/sw.js @ONLY)
