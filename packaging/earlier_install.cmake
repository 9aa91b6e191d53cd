# Run at install time, after the data is made in share/vantorel/data. An earlier install made
# the data in share/vantorel itself, which under the prefix ~/.local is the player's own folder
# ($XDG_DATA_HOME/vantorel), and the game reads a top-level file there before the installed
# one. The files of that data (those the new data has too) are removed once and said so; the
# player's own files (key files, settings, the log, replays, screenshots) stay.
set(share "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VANTOREL_INSTALL_DATADIR}/vantorel")
if(EXISTS "${share}/clist.cfg" AND EXISTS "${share}/data/clist.cfg")
  set(players player1.key player2.key options.cfg settings.cfg training.cfg pad1.cfg pad2.cfg
              VTLerrorlog.txt)
  file(GLOB_RECURSE made RELATIVE "${share}/data" "${share}/data/*")
  set(removed 0)
  foreach(file IN LISTS made)
    list(FIND players "${file}" own)
    if(own EQUAL -1 AND EXISTS "${share}/${file}" AND NOT IS_DIRECTORY "${share}/${file}")
      file(REMOVE "${share}/${file}")
      math(EXPR removed "${removed} + 1")
    endif()
  endforeach()
  # The folders that held only that data, deepest first.
  file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE "${share}/data" "${share}/data/*")
  list(SORT folders)
  list(REVERSE folders)
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${share}/${folder}")
      file(GLOB left "${share}/${folder}/*")
      if(left STREQUAL "")
        file(REMOVE_RECURSE "${share}/${folder}")
      endif()
    endif()
  endforeach()
  message(STATUS "Removed ${removed} files of an earlier install's data from ${share}, the "
                 "player's folder (the data is now in ${share}/data; the player's files stay)")
endif()
