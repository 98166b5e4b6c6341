#pragma once

// Which kind of item a catalogue lists, and so which address builder plays it.
enum class CatalogType { live, movie, series };
