// forget_stored_pair: makes a TTwirlix store its form's picture again. The component stores the
// picture once per form size (its raster and size files in its TempDir, under FileNamerastr and
// FileNamesize); once they are there, later closings keep them and later openings play them. An
// application whose form looks different now (a new theme, other contents) forgets the pair, and
// the next closing stores the form as the screen then shows it. No method of the component: it
// only removes the component's two files, through the platform's file services.
//
// Only the user's own regular files are removed; a link, a directory or another user's file by
// either name is left alone (and the result says so). A component with no temporary directory,
// or a name that is no plain file name, has no files to forget. Call it when no effect of that
// component is running.
#pragma once

#include "component/api.h"

class TTwirlix;

enum class ForgetResult {
  forgotten,  // both files are gone (also when one or both were not there)
  no_store,   // the component has no temporary directory or no plain file names: nothing done
  refused,    // a file by one of the names is not the user's own regular file, or stayed
};

TWIRLIX_API ForgetResult forget_stored_pair(const TTwirlix& twirlix);
