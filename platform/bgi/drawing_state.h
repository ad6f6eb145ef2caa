// Shared between the mode set and the drawing operations of the library subset.
#pragma once

// Colour 15, solid fill in colour 15, as after a mode set.
void bgi_drawing_defaults();
// The code bgi_graph_result gives next.
void bgi_set_result(int result);
