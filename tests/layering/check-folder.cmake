cmake_minimum_required(VERSION 3.25)
# Runs the layering check of one folder of a fixture tree in script mode:
#   cmake -DREPO=... -DFIXTURE=... -DFOLDER=... -P check-folder.cmake
include(${REPO}/cmake/GameLayering.cmake)
set(POMELINE_ROOT ${FIXTURE})
pomeline_check_game_folder_files(${FOLDER})
message(STATUS "game/${FOLDER} keeps to its layer")
