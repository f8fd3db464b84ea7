# kelvora_readme(SOURCE TARGET VERSION): the packaged readme, SOURCE with the version put in and
# the "=" line under its title as long as the title, in Windows' CR LF.
function(kelvora_readme source target version)
  set(KELVORA_README_TITLE "Kelvora ${version}")
  string(LENGTH "${KELVORA_README_TITLE}" length)
  string(REPEAT "=" ${length} KELVORA_README_RULE)
  configure_file(${source} ${target} @ONLY NEWLINE_STYLE CRLF)
endfunction()
