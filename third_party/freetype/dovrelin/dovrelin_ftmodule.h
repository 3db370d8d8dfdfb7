/* The modules of Dovrelin's FreeType: TrueType fonts (the driver and its
   SFNT tables) and the bi-level rasteriser, which is all its GDI draws
   with. A face of any other format is not opened, as fontconfig's list on
   Linux holds only TrueType faces. */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
