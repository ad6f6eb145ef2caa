# Test folders and what they link. Each helper adds its own line.
storedoc_tests(vga platform_vga)
storedoc_tests(engine platform_engine Threads::Threads)
storedoc_tests(host platform_host)
storedoc_tests(screen screen platform_host)
storedoc_tests(shell shell)
storedoc_tests(tables tables install_tables)
storedoc_tests(tools table_tool install_tables)
storedoc_tests(e2e GIF::GIF)
